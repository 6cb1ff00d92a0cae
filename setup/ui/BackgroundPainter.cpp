// BackgroundPainter: PatBlt bands from the band arithmetic, then heading, subheading, footer.
#include "BackgroundPainter.h"

#include <string>

#include "BackgroundLayout.h"
#include "Gdi.h"
#include "Handles.h"
#include "SetupContext.h"

namespace {

void solid(HDC dc, int x, int y, int width, int height, COLORREF colour)
{
    UniqueHBrush brush(CreateSolidBrush(colour));
    // Declared after the brush, so the selection is undone before the brush is deleted.
    SelectedObject selection(dc, brush.get());
    PatBlt(dc, x, y, width, height, PATCOPY);
}

struct LineSettings {
    background::TextLine line;
    const char* text;
    const char* font;
    const char* colour;
    const char* shadow;
    const char* alignment;
};

// The heading must stay first: only its metrics set headingLine, which every later line's anchor
// uses.
const LineSettings lines[] = {
    {background::Heading, "SWHeading", "SWHeadingFont", "SWHeadingColor", "SWHeading3D", "SWHeadingAlignment"},
    {background::Subheading, "SWSubheading", "SWSubheadingFont", "SWSubheadingColor", "SWSubheading3D",
     "SWSubheadingAlignment"},
    {background::Footer, "SWFooter", "SWFooterFont", "SWFooterColor", "SWFooter3D", "SWFooterAlignment"},
};

} // namespace

void BackgroundPainter::paint(HDC dc, int width, int height)
{
    COLORREF from = m_context.variableNumber("SWColorFrom", 16);
    COLORREF to = m_context.variableNumber("SWColorTo", 16);
    // Each band spans the whole width; the layout decides the rows and colours.
    for (const background::Band& band :
         background::windowBands(height, m_context.variableIsTrue("SWGradientFill"), from, to))
        solid(dc, 0, band.y, width, band.height, band.colour);

    // Declared before the saved state, so they are deleted only once it has put the DC's own
    // font back.
    UniqueHFont fonts[3];
    SavedDcState saved(dc);
    SetBkMode(dc, TRANSPARENT);
    // Stays 0 until the heading's font is measured; the height of one heading line includes its
    // external leading.
    int headingLine = 0;
    for (int i = 0; i < 3; ++i) {
        const LineSettings& line = lines[i];
        LOGFONTA logFont;
        m_context.fontSetting(line.font, logFont);
        fonts[i].reset(CreateFontIndirectA(&logFont));
        SelectObject(dc, fonts[i].get());
        if (i == 0) {
            TEXTMETRICA metrics = {};
            GetTextMetricsA(dc, &metrics);
            headingLine = metrics.tmHeight + metrics.tmExternalLeading;
        }
        background::Anchor anchor =
            background::textAnchor(line.line, m_context.getVariable(line.alignment), width, height, headingLine);
        // Alignment and font are set even for an empty line, so the next line starts from this
        // state.
        SetTextAlign(dc, anchor.align);
        std::string text = m_context.getVariable(line.text);
        if (text.empty())
            continue;
        // The shadow is drawn first, in black, 3 pixels right and down, so the coloured text lands
        // over it.
        if (m_context.variableIsTrue(line.shadow)) {
            SetTextColor(dc, 0);
            TextOutA(dc, anchor.x + 3, anchor.y + 3, text.c_str(), static_cast<int>(text.size()));
        }
        SetTextColor(dc, m_context.variableNumber(line.colour, 16));
        TextOutA(dc, anchor.x, anchor.y, text.c_str(), static_cast<int>(text.size()));
    }
}
