/*
 * Shows the pairing window's content by painting an OlvekPairModel: build() makes the widgets
 * once, and sync() refills them from the model and from the relay, ring and iCloud states. Signals
 * from those sources, the features and the model lead to sync(), which reads the whole state again
 * rather than a difference. User actions go the other way: a button or switch changes the model, a
 * setting or a shared service, and the view follows when that one reports the change. CodePanel
 * turns the model's panel into one of four pages, and a PhoneRow stands for one device id.
 */
#include "phone/view/OlvekPairView.h"

#include "app/Features.h"
#include "phone/Broker.h"
#include "phone/ICloudPair.h"
#include "phone/QR.h"
#include "phone/Ring.h"
#include "platform/AppInfo.h"
#include "platform/Defaults.h"
#include "ui/Divider.h"
#include "ui/SecondaryLabel.h"
#include "ui/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Scales in points: a 10-point base at 0.85 gives 8.5. A font set in pixels reports a pointSizeF()
// of -1, so the base must have a point size.
QFont scaled(const QFont& base, qreal scale, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * scale);
    font.setWeight(weight);
    return font;
}

// Text on the panel's white ground: black at a given opacity, whatever the appearance.
QLabel* inkLabel(const QString& text, qreal alpha, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    // alpha runs from 0 to 1 and is cut to a whole number: 0.85 * 255 = 216.75 becomes 216.
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0, int(alpha * 255)));
    label->setPalette(palette);
    return label;
}

// Takes over a toggle made without a parent: the row becomes its parent and deletes it. The text
// sits in a label of its own so that it can wrap, so the toggle needs it as its accessible name
// too.
QWidget* switchRow(ToggleSwitch* toggle, const QString& text, const QFont& font, QWidget* parent)
{
    toggle->setAccessibleName(text);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    toggle->setParent(row);
    layout->addWidget(toggle, 0, Qt::AlignTop);
    auto* label = new QLabel(text, row);
    label->setFont(font);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return row;
}

}  // namespace

// The 220-point white square: a spinner, the QR code, a message, or the spent code's texts.
class OlvekPairView::CodePanel : public QWidget {
public:
    // The order of the addWidget() calls on m_stack sets the page numbers that fill() selects: 0
    // the spinner, 1 the QR code, 2 the message, 3 the spent code. A page put in between shifts
    // the ones after it.
    explicit CodePanel(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(220, 220);
        m_stack = new QStackedLayout(this);
        auto* spinning = new QWidget(this);
        auto* spinLayout = new QVBoxLayout(spinning);
        m_spinner = new QProgressBar(spinning);
        m_spinner->setRange(0, 0);
        m_spinner->setTextVisible(false);
        m_spinner->setFixedWidth(80);
        spinLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
        m_stack->addWidget(spinning);

        m_code = new QLabel(this);
        m_code->setAlignment(Qt::AlignCenter);
        // 220 less 12 on both sides leaves 196, the size fill() scales the QR code to.
        m_code->setContentsMargins(12, 12, 12, 12);
        m_stack->addWidget(m_code);

        auto* message = new QWidget(this);
        auto* messageLayout = new QVBoxLayout(message);
        messageLayout->setContentsMargins(16, 16, 16, 16);
        m_message = inkLabel({}, 0.6, scaled(font(), 0.92), message);
        messageLayout->addWidget(m_message);
        m_stack->addWidget(message);

        auto* spent = new QWidget(this);
        auto* spentLayout = new QVBoxLayout(spent);
        spentLayout->setContentsMargins(16, 16, 16, 16);
        spentLayout->setSpacing(10);
        spentLayout->addStretch();
        m_picture = new QLabel(spent);
        m_picture->setAlignment(Qt::AlignCenter);
        spentLayout->addWidget(m_picture);
        m_spentTitle = inkLabel({}, 0.85, scaled(font(), 1.6, QFont::DemiBold), spent);
        spentLayout->addWidget(m_spentTitle);
        m_spentNote = inkLabel({}, 0.6, scaled(font(), 0.92), spent);
        spentLayout->addWidget(m_spentNote);
        spentLayout->addStretch();
        m_stack->addWidget(spent);
        loadPicture();
    }

    // Picks the page by what can be shown, not by kind alone. A code whose link is absent, or
    // whose QR image can't be made, falls through to the message page, with the panel's text or,
    // if that is empty, the fixed sentence.
    void fill(const OlvekPairModel::Panel& panel)
    {
        // sync() comes here on unrelated changes too; for an equal panel the QR code is not made
        // again. m_shown starts empty, so the first panel gets through.
        if (panel == m_shown) return;
        m_shown = panel;
        using Kind = OlvekPairModel::Panel::Kind;
        std::optional<QImage> qr;
        if (panel.kind == Kind::code && panel.link) qr = QR::image(*panel.link, 220);
        if (panel.kind == Kind::checking) {
            m_stack->setCurrentIndex(0);
        } else if (qr) {
            // Fast scaling copies whole pixels, so the modules stay black or white; smoothing
            // would blur their edges with grey.
            m_code->setPixmap(QPixmap::fromImage(qr->scaled(196, 196, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
            m_stack->setCurrentIndex(1);
        } else if (panel.kind != Kind::spent) {
            m_message->setText(panel.text.isEmpty() ? QStringLiteral("No address for this computer yet.") : panel.text);
            m_stack->setCurrentIndex(2);
        } else {
            m_spentTitle->setText(panel.text);
            m_spentNote->setText(panel.note);
            m_stack->setCurrentIndex(3);
        }
    }

protected:
    // The ground stays white in a dark appearance too, as the labels' black ink and the QR code
    // need it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, Qt::white);
    }

private:
    void loadPicture()
    {
        const auto folder = AppInfo::resourcesFolder();
        QPixmap picture;
        if (!folder || !picture.load(*folder + QStringLiteral("/olvek-paired.png"))) {
            m_picture->hide();  // without the picture the texts stand alone
            return;
        }
        QPixmap rounded(104, 104);
        rounded.fill(Qt::transparent);
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 104, 104), 23, 23);
        painter.setClipPath(clip);
        // Expanding fills the square and lets the longer side run over: 200 by 100 becomes 208 by
        // 104, and the right half falls outside.
        painter.drawPixmap(0, 0, picture.scaled(104, 104, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        m_picture->setPixmap(rounded);
    }

    QStackedLayout* m_stack;
    QProgressBar* m_spinner;
    QLabel* m_code;
    QLabel* m_message;
    QLabel* m_picture;
    QLabel* m_spentTitle;
    QLabel* m_spentNote;
    std::optional<OlvekPairModel::Panel> m_shown;
};

// One paired phone: its name and times, "Call" while it has a push token, "Remove".
class OlvekPairView::PhoneRow : public QWidget {
public:
    // The device id is fixed for the row's life, as Remove is bound to it; name, times and the
    // Call button's visibility come from fill().
    PhoneRow(const QString& deviceId, OlvekPairModel& model, QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        m_name = new QLabel(this);
        m_detail = new SecondaryLabel({}, this, 0.85);
        texts->addWidget(m_name);
        texts->addWidget(m_detail);
        layout->addLayout(texts, 1);
        m_call = new QPushButton(QStringLiteral("Call"), this);
        m_call->setToolTip(model.callTip());
        layout->addWidget(m_call);
        auto* remove = new QPushButton(QStringLiteral("Remove"), this);
        layout->addWidget(remove);
        connect(m_call, &QPushButton::clicked, this, [] {
            // The outcome shows in the ringer's status, under the list.
            Ring::shared().call(OlvekPairModel::testCallLine());
        });
        // Holds the id and looks the device up at the click, so for a phone that has left the list
        // meanwhile nothing happens.
        connect(remove, &QPushButton::clicked, this, [deviceId] {
            Olvek& olvek = Olvek::shared();
            for (const Olvek::Device& device : olvek.devices())
                if (device.device_id == deviceId) {
                    olvek.remove(device);
                    // The loop ends here, as remove() may change the list it walks.
                    return;
                }
        });
    }

    void fill(const OlvekPairModel::Row& row)
    {
        m_name->setText(row.name);
        m_detail->setText(row.detail);
        m_call->setVisible(row.canCall);
    }

private:
    QLabel* m_name;
    QLabel* m_detail;
    QPushButton* m_call;
};

// One function for the whole process: a replacement affects all views until it is set back. sync()
// calls it anew each time and takes an empty one as a default Relay.
std::function<OlvekPairModel::Relay()>& OlvekPairView::relay()
{
    static std::function<OlvekPairModel::Relay()> source = [] {
        return OlvekPairModel::Relay{Broker::url(), Broker::shared().status()};
    };
    return source;
}

OlvekPairView::OlvekPairView(QWidget* parent) : OlvekPairView(OlvekPairModel::Lookup{}, parent) {}

OlvekPairView::OlvekPairView(OlvekPairModel::Lookup lookup, QWidget* parent) : QWidget(parent)
{
    // The model comes first, as build() takes texts from it; the connections come after build(),
    // as sync() uses the widgets.
    m_model = new OlvekPairModel(Olvek::shared(), std::move(lookup), this);
    build();
    connect(m_model, &OlvekPairModel::changed, this, &OlvekPairView::sync);
    connect(&Broker::shared(), &Broker::statusChanged, this, &OlvekPairView::sync);
    connect(&Features::shared(), &Features::changedNote, this, &OlvekPairView::sync);
    connect(&ICloudPair::shared(), &ICloudPair::statusChanged, this, &OlvekPairView::sync);
    connect(&Ring::shared(), &Ring::statusChanged, this, &OlvekPairView::sync);
    Defaults::shared().watch(ICloudPair::enabledKey, this, [this](bool) { sync(); });
    // The signals tell only of changes, so the first state is read here.
    sync();
}

void OlvekPairView::build()
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->setAlignment(Qt::AlignTop);
    const QFont caption = scaled(font(), 0.85);

    auto* title = new QLabel(QStringLiteral("Pair your iPhone"), this);
    title->setFont(scaled(font(), 1.6, QFont::DemiBold));
    column->addWidget(title);
    auto* intro = new SecondaryLabel(m_model->intro(), this);
    column->addWidget(intro);

    m_callsOff = new QWidget(this);
    auto* callsRow = new QHBoxLayout(m_callsOff);
    callsRow->setContentsMargins(0, 0, 0, 0);
    callsRow->addWidget(new SecondaryLabel(m_model->callsOffText(), m_callsOff), 1);
    auto* turnOn = new QPushButton(m_model->callsButton(), m_callsOff);
    callsRow->addWidget(turnOn);
    // Leaves the row as it is: the feature's change note runs sync(), which hides it once
    // callsOff() is false.
    connect(turnOn, &QPushButton::clicked, this, [] { Features::set(Feature::phone, true); });
    column->addWidget(m_callsOff);

    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(20);
    m_panel = new CodePanel(this);
    codeRow->addWidget(m_panel, 0, Qt::AlignTop);
    auto* codeColumn = new QVBoxLayout;
    codeColumn->setSpacing(8);
    codeColumn->setAlignment(Qt::AlignTop);
    m_worksUntil = new SecondaryLabel({}, this, 0.92);
    codeColumn->addWidget(m_worksUntil);
    auto* newCode = new QPushButton(QStringLiteral("New code"), this);
    connect(newCode, &QPushButton::clicked, m_model, &OlvekPairModel::newCode);
    codeColumn->addWidget(newCode, 0, Qt::AlignLeft);

    m_icloud = new QWidget(this);
    auto* icloudColumn = new QVBoxLayout(m_icloud);
    icloudColumn->setContentsMargins(0, 0, 0, 0);
    icloudColumn->setSpacing(4);
    m_icloudSwitch = new ToggleSwitch;
    m_icloudSwitch->setCheckable(true);
    icloudColumn->addWidget(switchRow(m_icloudSwitch, QStringLiteral("Or pair by iCloud (same Apple ID, no QR)"), caption, m_icloud));
    connect(m_icloudSwitch, &QAbstractButton::toggled, this, [](bool on) {
        if (on == ICloudPair::enabled()) return;
        // Stored first, so the new value is in place when start() runs, for off as well as on.
        Defaults::shared().set(ICloudPair::enabledKey, on);
        ICloudPair::shared().start();
    });
    m_icloudStatus = new SecondaryLabel({}, m_icloud, 0.85);
    icloudColumn->addWidget(m_icloudStatus);
    codeColumn->addWidget(m_icloud);

    m_simulator = new ToggleSwitch;
    m_simulator->setCheckable(true);
    codeColumn->addWidget(switchRow(m_simulator, QStringLiteral("For a phone simulator on this computer"), caption, this));
    connect(m_simulator, &QAbstractButton::toggled, m_model, &OlvekPairModel::setSimulator);
    m_reach = new SecondaryLabel({}, this, 0.85);
    codeColumn->addWidget(m_reach);
    codeRow->addLayout(codeColumn, 1);
    column->addLayout(codeRow);

    column->addWidget(Divider::line(this));
    auto* heading = new QLabel(QStringLiteral("Paired iPhones"), this);
    heading->setFont(scaled(font(), 1.0, QFont::DemiBold));
    column->addWidget(heading);
    m_none = new SecondaryLabel(QStringLiteral("None yet."), this);
    column->addWidget(m_none);
    auto* list = new QWidget(this);
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    column->addWidget(list);
    m_rows = std::make_unique<KeyedRows<PhoneRow>>(m_list);
    m_footnote = new SecondaryLabel({}, this, 0.85);
    column->addWidget(m_footnote);
}

void OlvekPairView::sync()
{
    m_callsOff->setVisible(m_model->callsOff());
    m_panel->fill(m_model->panel());
    const auto until = m_model->worksUntil();
    m_worksUntil->setVisible(until.has_value());
    m_worksUntil->setText(until.value_or(QString()));
    m_icloud->setVisible(ICloudPair::available());
    {
        // setChecked() emits toggled when the state changes, and a mere refresh would then run the
        // handler meant for a click. The blocker lasts to the end of the braces.
        const QSignalBlocker quiet(m_icloudSwitch);
        m_icloudSwitch->setChecked(ICloudPair::enabled());
    }
    m_icloudStatus->setText(ICloudPair::shared().status());
    {
        // Unblocked, toggled would reach setSimulator(), and a change the model reports from there
        // would lead back into sync().
        const QSignalBlocker quiet(m_simulator);
        m_simulator->setChecked(m_model->simulator());
    }
    m_reach->setText(m_model->reachText(relay() ? relay()() : OlvekPairModel::Relay{}));

    const QList<OlvekPairModel::Row> rows = m_model->rows();
    m_none->setVisible(rows.isEmpty());
    QStringList ids;
    for (const OlvekPairModel::Row& row : rows) ids << row.deviceId;
    const QList<PhoneRow*> shown =
        m_rows->sync(ids, [this](const QString& id) { return new PhoneRow(id, *m_model, m_list->parentWidget()); });
    // Relies on shown following the order of ids, which follows rows: index 1 must be the same
    // phone in both lists, or a name would stand beside another phone's Remove button.
    for (int i = 0; i < shown.size(); ++i) shown[i]->fill(rows[i]);
    const auto note = m_model->footnote(Ring::shared().status());
    m_footnote->setVisible(note.has_value());
    m_footnote->setText(note.value_or(QString()));
}

// Loads at each showing, not once at construction, since the pairing window is kept after closing
// and shown again later.
void OlvekPairView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model->load();
}
