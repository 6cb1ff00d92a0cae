// CAboutDlg: the program's about box with the version and build date of this build. The
// class is one; each program defines its constructor (AboutDlg.cpp), with its own template
// and the revision keywords of that file.
#pragma once

#include "RevisionAboutDlg.h"

class CAboutDlg : public CRevisionAboutDlg {
public:
    explicit CAboutDlg(CWnd* parent);
};
