// CAboutDlg: the texts come from the revision keywords of this file's last check-in.
#include "AboutDlg.h"

#include "resource.h"

namespace {

const char kVersionSource[] = "$Name: TelvaneHost_4_3_4 $";
const char kDateSource[] = "$Date: 2002/11/12 21:29:16 $";

} // namespace

CAboutDlg::CAboutDlg(CWnd* parent)
    : CRevisionAboutDlg(IDD_ABOUTBOX, parent, {IDC_VERSION, kVersionSource, IDC_BUILD_DATE, kDateSource})
{
}
