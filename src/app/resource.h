// Resource ids of QJX.exe, shared by QJX.rc and main.cpp.
#pragma once

#define IDI_QJX 1
#define IDC_SETTINGS_OPENER 2
#define IDB_SKIN 3
// The four table templates, kind k at IDR_TEMPLATE1 + k - 1.
#define IDR_TEMPLATE1 101
#define IDR_TEMPLATE2 102
#define IDR_TEMPLATE3 103
#define IDR_TEMPLATE4 104
