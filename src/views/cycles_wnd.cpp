/*
 * Builds a grid of three rows, each with a name, a cycle count and the time that count takes, and
 * a button below them. The constructor creates the labels once; after that SetCounts only replaces
 * their texts. The button changes no figure itself: it emits StopwatchResetRequested, and a new
 * value shows at the next SetCounts.
 */
#include "views/cycles_wnd.h"

#include "logic/cycle_text.h"
#include "ui/code_font.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace zandrel {

CCyclesWnd::CCyclesWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Zyklen"));
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    const char* names[kRows] = {"seit Reset", "seit Halt", "Stoppuhr"};
    const QFont font = CodeFont();
    const QFontMetrics metrics(font);
    for (int row = 0; row < kRows; ++row) {
        grid->addWidget(new QLabel(QString::fromUtf8(names[row]), body), row, 0);
        m_counts[row] = new QLabel(body);
        m_times[row] = new QLabel(body);
        for (QLabel* label : {m_counts[row], m_times[row]}) {
            label->setFont(font);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        // Room for 20 digits in groups and a day in seconds, so that the window keeps its
        // width as the counts grow.
        m_counts[row]->setMinimumWidth(
            metrics.horizontalAdvance(QStringLiteral("18.446.744.073.709.551.615")));
        m_times[row]->setMinimumWidth(metrics.horizontalAdvance(QString::fromUtf8("86400,00 ms")));
        grid->addWidget(m_counts[row], row, 1);
        grid->addWidget(m_times[row], row, 2);
    }
    m_reset = new QPushButton(QString::fromUtf8("Stoppuhr zurücksetzen"), body);
    // A click on the button leaves the keyboard focus where it was.
    m_reset->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_reset, kRows, 0, 1, 3, Qt::AlignLeft);
    connect(m_reset, &QPushButton::clicked, this, &CCyclesWnd::StopwatchResetRequested);
    setWidget(body);
    // Gives the labels a text before the first real counts arrive; they must all exist by now.
    SetCounts({});
}

CCyclesWnd::~CCyclesWnd() = default;

void CCyclesWnd::SetCounts(const CycleCounts& counts) {
    // The order must match the row names in the constructor and the row numbers that CountText and
    // TimeText take.
    const std::uint64_t values[kRows] = {counts.m_sinceReset, counts.m_sinceStop,
                                         counts.m_stopwatch};
    for (int row = 0; row < kRows; ++row) {
        m_counts[row]->setText(QString::fromStdString(CycleText(values[row])));
        m_times[row]->setText(QString::fromUtf8(CycleTimeText(values[row], counts.m_crystalHz)));
    }
}

// A row outside 0 to 2 gives an empty string instead of a read past the array.
QString CCyclesWnd::CountText(int row) const {
    return row >= 0 && row < kRows ? m_counts[row]->text() : QString();
}

QString CCyclesWnd::TimeText(int row) const {
    return row >= 0 && row < kRows ? m_times[row]->text() : QString();
}

} // namespace zandrel
