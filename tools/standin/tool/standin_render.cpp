// Makes the stand-in's pictures as files:
//   standin_render --write-templates DIR     writes DIR/table1.bmp .. DIR/table4.bmp
//   standin_render --render SCENEFILE OUT [SCALE]
//                                            renders the scene in SCENEFILE (stand-in tokens) to OUT.bmp,
//                                            stretched by SCALE (e.g. 1.5) as a scaled desktop shows it
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "table/bmp.h"
#include "standin/render/scene_args.h"
#include "standin/render/table_render.h"

namespace {

// An open that fails leaves the stream in a failed state and the write then does nothing, so the
// single test at the end reports both kinds of failure. An existing file is replaced.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Exit code 2 marks a wrong command line; files and scenes that fail give 1.
int Usage() {
    std::fprintf(stderr, "usage: standin_render --write-templates DIR | --render SCENEFILE OUT.bmp [SCALE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qjx::standin;
    if (argc == 3 && std::string(argv[1]) == "--write-templates") {
        for (int kind = 1; kind <= 4; ++kind) {
            const std::string path = std::string(argv[2]) + "/table" + std::to_string(kind) + ".bmp";
            // Stops at the first failure, so if table3.bmp cannot be written, tables 1 and 2 stay
            // on disk.
            if (!WriteFile(path, qjx::EncodeBmp24(RenderTemplate(kind)))) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--render") {
        // Without SCALE the percentage is 100, which gives the plain unstretched window; 1.5
        // stands for 150.
        const auto percent = argc == 5 ? ParseScalePercent(argv[4]) : std::optional<int>(100);
        if (!percent) return Usage();
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        // The extra parentheses round the first iterator are needed: without them this line would
        // declare a function named text.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LaunchOptions options;
        if (auto error = ApplySceneLine(text, options)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
        // Only the scene is taken from the options; the stretch comes from the command line, not
        // from options.scalePercent.
        if (!WriteFile(argv[3], qjx::EncodeBmp24(RenderStretched(options.scene, *percent)))) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    return Usage();
}
