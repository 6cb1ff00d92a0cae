// CConfigurationDlg: the program's settings dialog. The class is one; each program defines
// it (ConfigurationDlg.cpp) with its own template and settings.
#pragma once

#include "Dialog.h"

class CConfigurationDlg : public CDialog {
public:
    explicit CConfigurationDlg(CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
