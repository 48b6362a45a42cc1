#include "claudeapp/view/VoiceTile.h"

#include "agents/AgentStore.h"
#include "agents/ModelChoices.h"
#include "app/Mirel.h"
#include "app/Navigation.h"
#include "app/Palette.h"
#include "claudeapp/view/Breathing.h"
#include "platform/Defaults.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"
#include "ui/ToneColor.h"
#include "voice/Voice.h"
#include "voice/VoiceAgent.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// The 30-point circle, scaled by the pulse about its centre.
class VoiceCircle : public QWidget {
public:
    VoiceCircle(VoiceAgent& agent, Breathing& breathing, QWidget* parent)
        : QWidget(parent), m_agent(agent), m_breathing(breathing)
    {
        setFixedSize(34, 34);  // room for the pulse
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&breathing, &Breathing::frame, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double scale = m_breathing.scale();
        const QPointF centre = QRectF(rect()).center();
        p.translate(centre);
        p.scale(scale, scale);
        const QRectF circle(-15, -15, 30, 30);
        const auto phase = m_agent.phase();
        if (m_symbolFor != DockFaces::voiceSymbol(phase)) {
            m_symbolFor = DockFaces::voiceSymbol(phase);
            m_symbol = Symbol(m_symbolFor);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(DockFaces::voiceColor(phase, palette().color(QPalette::Highlight)));
        p.drawEllipse(circle);
        m_symbol.paint(&p, QRectF(-7.5, -7.5, 15, 15), Qt::white);
    }

private:
    VoiceAgent& m_agent;
    Breathing& m_breathing;
    QString m_symbolFor;
    Symbol m_symbol;
};

}  // namespace

VoiceTile::VoiceTile(VoiceAgent& agent, Voice& voice, QWidget* parent)
    : QWidget(parent), m_agent(agent), m_voice(voice), m_breathing(new Breathing(agent.phase(), this)),
      m_circle(new VoiceCircle(agent, *m_breathing, this)), m_title(new QLabel), m_detail(new QLabel)
{
    setFixedSize(width, height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(m_circle, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QFont titleFont = font();
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    m_detail->setFont(small);
    m_detail->setWordWrap(true);
    // At most two lines: refresh() cuts the text to them, and the label takes their height.
    ToneColor::follow(m_detail, ToneColor::secondaryText());
    // The two texts sit together in the middle, each at its own height; without the
    // stretches the title takes the spare room and pushes the detail to the edge.
    texts->addStretch(1);
    for (QLabel* l : {m_title, m_detail}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(l);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);

    connect(&agent, &VoiceAgent::phaseChanged, this, [this] {
        m_breathing->setPhase(m_agent.phase());
        refresh();
    });
    connect(&agent, &VoiceAgent::heardChanged, this, &VoiceTile::refresh);
    connect(&agent, &VoiceAgent::saidChanged, this, &VoiceTile::refresh);
    connect(&agent, &VoiceAgent::hotkeyChanged, this, &VoiceTile::refresh);
    connect(&voice, &Voice::heardChanged, this, &VoiceTile::refresh);
    Defaults::shared().watch(Mirel::nameKey, this, [this](const QString&) { refresh(); });
    refresh();
}

DockFaces::VoiceInputs VoiceTile::inputs() const
{
    return {m_agent.phase(), Mirel::name(), m_agent.said(), m_agent.heard(), m_voice.heard(), m_agent.hotkey().keys()};
}

QString VoiceTile::title() const { return DockFaces::voiceTitle(inputs()); }

QString VoiceTile::shownDetail() const
{
    // A key combination never breaks across the two lines.
    DockFaces::VoiceInputs in = inputs();
    in.hotkey.replace(QLatin1Char(' '), QChar(0x00A0));
    return DockFaces::voiceDetail(in);
}

QString VoiceTile::twoLines(const QString& text, const QFont& font, int room)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return text;
    }
    first.setLineWidth(room);
    QTextLine second = layout.createLine();
    if (!second.isValid()) {
        layout.endLayout();
        return text;
    }
    second.setLineWidth(room);
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more) return text;
    // A longer text ends its second line in an ellipsis.
    const QString head = text.left(first.textStart() + first.textLength());
    const QString rest = text.mid(second.textStart());
    return head + QFontMetrics(font).elidedText(rest, Qt::ElideRight, room);
}
QString VoiceTile::detail() const { return DockFaces::voiceDetail(inputs()); }

void VoiceTile::refresh()
{
    const QString title = this->title();
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, textRoom));
    m_detail->setText(twoLines(shownDetail(), m_detail->font(), textRoom));
    setToolTip(DockFaces::voiceTip(m_agent.hotkey().keys()));
    update();
}

void VoiceTile::press()
{
    if (m_agent.phase() != VoiceAgent::Phase::listening) m_agent.startTalking();
}

void VoiceTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_holding = true;
    press();
}

void VoiceTile::mouseMoveEvent(QMouseEvent* event)
{
    if (m_holding) press();
    QWidget::mouseMoveEvent(event);
}

void VoiceTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_holding) return QWidget::mouseReleaseEvent(event);
    m_holding = false;
    m_agent.stopTalking();
}

QMenu* VoiceTile::makeMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    VoiceAgent* agent = &m_agent;
    menu->addAction(QStringLiteral("New conversation"), menu, [agent] { agent->newConversation(); });

    QMenu* keys = menu->addMenu(QStringLiteral("Talk key"));
    auto* keyGroup = new QActionGroup(keys);
    for (const VoiceAgent::Hotkey& key : VoiceAgent::Hotkey::all()) {
        QAction* a = keys->addAction(key.label, keys, [agent, key] { agent->setHotkey(key); });
        a->setCheckable(true);
        a->setChecked(key == agent->hotkey());
        keyGroup->addAction(a);
    }
    QMenu* styles = menu->addMenu(QStringLiteral("Answer style"));
    auto* styleGroup = new QActionGroup(styles);
    for (VoiceAgent::Style style : VoiceAgent::allStyles()) {
        QAction* a = styles->addAction(VoiceAgent::label(style), styles, [agent, style] { agent->setStyle(style); });
        a->setCheckable(true);
        a->setChecked(style == agent->style());
        styleGroup->addAction(a);
    }
    QMenu* models = menu->addMenu(QStringLiteral("Model"));
    auto* modelGroup = new QActionGroup(models);
    const QString chosen = Defaults::shared().text(QStringLiteral("model.voice")).value_or(QString());
    for (const auto& [value, label] : ModelChoices::listed()) {
        QAction* a = models->addAction(label, models, [agent, value = value] { agent->setModel(value); });
        a->setCheckable(true);
        a->setChecked(value == chosen);
        a->setData(value);
        modelGroup->addAction(a);
    }
    menu->addSeparator();
    QAction* on = menu->addAction(QStringLiteral("Talk keys on"), menu, [agent](bool checked) { agent->setEnabled(checked); });
    on->setCheckable(true);
    on->setChecked(agent->enabled());
    menu->addAction(QStringLiteral("Open in Chat window"), menu, [] {
        if (const auto chat = AgentStore::shared().views().chatAgent()) Navigation::shared().openAgentChat(chat->name);
    });
    return menu;
}

void VoiceTile::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void VoiceTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Panel::paint(p, QRectF(rect()), 12, Palette::fill());
}
