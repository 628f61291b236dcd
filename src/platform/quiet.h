#pragma once
// The core's outputs sent nowhere, and options fixed in code: for the programs that run the tracking tick or
// an aim without QJX's windows (the template capture mode, the timing tools).
#include <string>

#include "platform/ports.h"

namespace qjx {

// No status line, timer, main window or warning box: what the tick reports goes nowhere.
class QuietShell final : public Shell {
public:
    void SetStatus(const std::wstring&) override {}
    void SetTrackerEnabled(bool) override {}
    void SetMainVisible(bool) override {}
    void ShowGreenWarning() override {}
};

// No overlay: nothing is drawn or placed.
class QuietOverlay final : public Overlay {
public:
    void Clear() override {}
    void Line(float, float, float, float, Colour) override {}
    void Circle(float, float, float, Colour) override {}
    void Text(float, float, const std::wstring&, Colour) override {}
    void Show() override {}
    void Place(int, int, int, int) override {}
};

// One trigger mode, the pocket fine tuning, drawing and cursor placement on, the whole-table choice and the
// shot preview as asked.
class FixedOptions final : public Options {
public:
    explicit FixedOptions(TriggerMode trigger, bool wholeTable = false, bool shotPreview = false)
        : trigger_(trigger), wholeTable_(wholeTable), shotPreview_(shotPreview) {}
    TriggerMode Trigger() const override { return trigger_; }
    FineTuneMode FineTune() const override { return FineTuneMode::Pockets; }
    bool DrawGuides() const override { return true; }
    bool PlaceCursor() const override { return true; }
    bool WholeTable() const override { return wholeTable_; }
    bool ShotPreview() const override { return shotPreview_; }

private:
    TriggerMode trigger_;
    bool wholeTable_;
    bool shotPreview_;
};

}  // namespace qjx
