/*
 * Holds the launcher's fixed table of module pictures and the rules that need no window: which
 * picture a number names, what a click should do, which pictures are lit and where the help
 * centre's items stand. openHelp or closeHelp restarts the slide, and the caller then calls tick
 * every kTickMilliseconds until it returns false.
 */
#include "tflowimagelogic.h"

#include <algorithm>

namespace orl {

const std::vector<FlowPicture> &flowPictures()
{
    static const std::vector<FlowPicture> pictures = {
        {18, "Image18", "numinput", "B01"}, {4, "Image2", "rent1_F", "F01"},      {5, "Image3", "acctlist2", "F02"},
        {6, "Image4", "class_set", "C02"},  {7, "Image5", "active_set", "C03"},   {2, "Image6", "service_base", "G01"},
        {17, "Image8", "schudle", "R00"},   {8, "Image9", "classlist2", "R02"},   {9, "Image10", "serlist3", "R06"},
        {10, "Image11", "memlist", "P01"},  {11, "Image12", "premon", "B03"},     {13, "Image14", "clock", "", true},
        {12, "Image15", "cushis", "P03"},   {19, "Image19", "relist1", "R03"},    {20, "Image20", "service", "C04"},
        {24, "Image24", "serlist1", "R05"}, {25, "Image25", "classlist1", "R01"}, {27, "Image27", "numservice", "G02"},
    };
    return pictures;
}

// The pointer points into the static table and stays valid for the program's life; a number not in
// the table, such as 3, gives nullptr.
const FlowPicture *findFlowPicture(int number)
{
    for (const FlowPicture &p : flowPictures())
        if (p.number == number)
            return &p;
    return nullptr;
}

// Order matters: an unregistered module is inert even when it is the clock, and the clock is
// decided before the open and count checks, so eight open children never stop it.
FlowOpen TflowimageLogic::decideOpening(const FlowPicture &picture, int openChildren, bool alreadyOpen, bool registered)
{
    if (!registered)
        return FlowOpen::Inert;
    if (picture.clock)
        return FlowOpen::OpenClock;
    if (alreadyOpen)
        return FlowOpen::BringForward;
    return openChildren >= kMaxChildren ? FlowOpen::TooMany : FlowOpen::OpenModule;
}

void TflowimageLogic::mouseMoveOnPicture(int number)
{
    const QString code = QStringLiteral("sb%1").arg(number);
    // Only the first move onto a picture counts, and it replaces every lit picture with this one.
    if (code == m_remembered)
        return;
    m_lit.clear();
    m_lit.insert(number);
    m_remembered = code;
}

void TflowimageLogic::mouseDownOnPicture(int number)
{
    m_lit.insert(number);
}

void TflowimageLogic::mouseMoveOnBackground()
{
    // Clears only on the first move after a picture; remembering "mpic" lets a move back onto that
    // same picture light it again.
    if (m_remembered != kBackgroundCode)
        m_lit.clear();
    m_remembered = kBackgroundCode;
}

void TflowimageLogic::openHelp()
{
    m_helpOpen = true;
    m_counters = {};
    for (ItemPlace &item : m_items)
        item = ItemPlace{7, true};
    m_sliding = true;
}

void TflowimageLogic::closeHelp()
{
    m_helpOpen = false;
    m_counters = {};
    m_sliding = true;
}

// Opening adds 5 per tick and ends on tick 39, when the third counter reaches 195 and its item
// stands at 47+195=242. Closing adds 15: the second item starts on tick 5 (third counter 75), the
// first on tick 9 (second counter 75), and on tick 13 all three pass their limits (195, 135, 75),
// hide, and the slide stops.
bool TflowimageLogic::tick()
{
    if (!m_sliding)
        return false;
    if (m_helpOpen) {
        // Out: every counter grows by 5 up to its item's distance.
        static constexpr int base[3] = {34, 41, 47};
        static constexpr int reach[3] = {75, 135, 195};
        for (int i = 0; i < 3; ++i) {
            m_counters[i] = std::min(m_counters[i] + 5, reach[i]);
            m_items[i].left = base[i] + m_counters[i];
        }
    } else {
        // Back: the third item first; each of the others follows once the one after it is well on its way.
        m_counters[2] += 15;
        m_items[2].left = 186 - m_counters[2];
        if (m_counters[2] > 180)
            m_items[2].visible = false;
        if (m_counters[2] > 60) {
            m_counters[1] += 15;
            m_items[1].left = 126 - m_counters[1];
            if (m_counters[1] > 120)
                m_items[1].visible = false;
        }
        if (m_counters[1] > 67) {
            m_counters[0] += 15;
            m_items[0].left = 59 - m_counters[0];
            if (m_counters[0] > 60)
                m_items[0].visible = false;
        }
    }
    if (m_counters[2] >= 195)
        m_sliding = false;
    return m_sliding;
}

} // namespace orl
