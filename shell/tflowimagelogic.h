#pragma once

#include <QString>
#include <array>
#include <set>
#include <vector>

namespace orl {

// One module picture of the flow launcher: its number (pictures pic/dsb<n>01.png and 02.png) and
// the module it opens. The clock's picture opens a new clock window, unchecked.
struct FlowPicture {
    int number;
    QString imageName; // the component's name, "Image18"
    QString windowName;
    QString programCode;
    bool clock = false;
};
const std::vector<FlowPicture> &flowPictures();
const FlowPicture *findFlowPicture(int number);

// What a click on a module picture does.
enum class FlowOpen {
    Inert,        // the module isn't part of this program yet: nothing happens
    TooMany,      // eight child windows are open (the launcher counts)
    BringForward, // the module is open: it comes to the front, maximised
    OpenModule,   // the module opens after the rights check
    OpenClock,    // a new clock window, unchecked
};

// The launcher's rules that need no window: the highlighted pictures, the sliding help centre and
// the opening decision.
class TflowimageLogic
{
public:
    static constexpr int kMaxChildren = 8;
    static inline const QString kBackgroundCode = QStringLiteral("mpic");

    static FlowOpen decideOpening(const FlowPicture &picture, int openChildren, bool alreadyOpen, bool registered);

    // Highlighting. The code remembered is "sb" + number, or "mpic" after the background.
    void mouseMoveOnPicture(int number);
    void mouseDownOnPicture(int number);
    void mouseMoveOnBackground();
    bool isLit(int number) const { return m_lit.count(number) > 0; }
    const std::set<int> &lit() const { return m_lit; }
    const QString &remembered() const { return m_remembered; }

    // The help centre's three items slide out from under its button and back, one timer tick at a time.
    struct ItemPlace {
        int left = 7;
        bool visible = false;
    };
    static constexpr int kTickMilliseconds = 10;
    void openHelp();
    void closeHelp();
    // One tick; false once the timer is to stop.
    bool tick();
    bool sliding() const { return m_sliding; }
    bool helpOpen() const { return m_helpOpen; }
    const std::array<ItemPlace, 3> &items() const { return m_items; }

private:
    std::set<int> m_lit;
    QString m_remembered;
    std::array<ItemPlace, 3> m_items{};
    std::array<int, 3> m_counters{};
    bool m_helpOpen = false;
    bool m_sliding = false;
};

} // namespace orl
