/*
 * Lays out three panes in a splitter over one shared model: sessions, turns, and the detail in a
 * scroll area. The constructor builds the panes and hands each the model, so they meet through it
 * and not through this widget. After that the view itself reacts to one kind of model change, the
 * choice of columns, which followColumns() turns into hidden or shown panes.
 */
#include "history/view/HistoryView.h"

#include "app/Palette.h"
#include "history/HistoryLook.h"
#include "history/HistoryModel.h"
#include "history/view/FindBar.h"
#include "history/view/SessionsColumn.h"
#include "history/view/TurnDetail.h"
#include "history/view/TurnsColumn.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>

namespace {

// Filled with the shared window background, light or dark as its palette is.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::background(Palette::tone(palette())));
    }
};

}  // namespace

QString HistoryView::k(qint64 n) { return HistoryLook::k(n); }

HistoryView::HistoryView(HistoryModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setMinimumSize(minWidth, minHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    layout->addWidget(m_splitter);

    auto* sessionsBack = new Backdrop(m_splitter);
    auto* sessionsLayout = new QHBoxLayout(sessionsBack);
    sessionsLayout->setContentsMargins(0, 0, 0, 0);
    m_sessions = new SessionsColumn(model, sessionsBack);
    sessionsLayout->addWidget(m_sessions);
    sessionsBack->setMinimumWidth(sessionsMin);
    sessionsBack->setMaximumWidth(sessionsMax);

    m_middle = new TurnsColumn(model, m_splitter);
    m_middle->setMinimumWidth(middleMin);
    m_middle->setMaximumWidth(middleMax);

    auto* detailBack = new Backdrop(m_splitter);
    auto* detailLayout = new QHBoxLayout(detailBack);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailScroll = new QScrollArea(detailBack);
    m_detailScroll->setWidgetResizable(true);
    m_detailScroll->setFocusPolicy(Qt::NoFocus);  // the answer's buttons take the keyboard, not a filler around them
    m_detailScroll->setFrameShape(QFrame::NoFrame);
    m_detailScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_detailScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the detail fills its own background, so the Backdrop behind them
    // shows through.
    m_detailScroll->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget() below takes ownership of it.
    m_detail = new TurnDetail(model);
    m_detail->setAutoFillBackground(false);
    m_detailScroll->setWidget(m_detail);
    detailLayout->addWidget(m_detailScroll);

    // The order matters: followColumns() and the stretch factors address the panes by index, 0 for
    // sessions, 1 for turns and 2 for detail.
    m_splitter->addWidget(sessionsBack);
    m_splitter->addWidget(m_middle);
    m_splitter->addWidget(detailBack);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);
    // The detail takes the remaining width but asks for at least 200. At a width of 900 that is
    // 900 - 290 - 360 = 250. Later growth goes to the detail as well, the one pane with a stretch
    // factor.
    m_splitter->setSizes({sessionsIdeal, middleIdeal, qMax(200, width() - sessionsIdeal - middleIdeal)});

    connect(&model, &HistoryModel::changed, this, [this](HistoryModel::Field f) {
        if (f == HistoryModel::Field::columns) followColumns();
    });
    followColumns();
}

bool HistoryView::finding() const { return m_middle->findBar()->finding(); }

// Shows the panes the model asks for: all and automatic show the three, detailOnly leaves just the
// detail, and a remaining value such as doubleColumn hides the sessions but keeps the turns.
void HistoryView::followColumns()
{
    const auto c = m_model.columns();
    const bool all = c == HistoryModel::Columns::all || c == HistoryModel::Columns::automatic;
    m_splitter->widget(0)->setVisible(all);
    m_splitter->widget(1)->setVisible(c != HistoryModel::Columns::detailOnly);
}
