/*
 * Edits one agent's settings in a dialog and passes them on only when the user confirms. The
 * constructor fills the fields from m_model and each field writes its changes straight back, so
 * confirming has nothing to collect and takes m_model.result(). The source rows are the part
 * rebuilt while the dialog is open: adding, removing or changing the kind of a row alters the
 * model first and then runs rebuildRows(), while typing updates the model alone. syncConfirm()
 * ties the confirm button to the name.
 */
#include "hub/view/AgentEditor.h"

#include "agents/EffortChoices.h"
#include "agents/ModelChoices.h"
#include "app/Palette.h"
#include "base/Text.h"
#include "ui/FocusedWheel.h"
#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A pixelSize of 0 keeps the label's own font size.
QLabel* secondary(const QString& text, int pixelSize = 0)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    ToneColor::follow(label, ToneColor::secondaryText());
    if (pixelSize > 0) {
        QFont f = label->font();
        f.setPixelSize(pixelSize);
        label->setFont(f);
    }
    return label;
}

QGroupBox* group(const QString& title)
{
    auto* box = new QGroupBox(title);
    box->setFlat(false);
    return box;
}

}  // namespace

// A target without an index means a new agent. Adding shows the name field and an Add button;
// editing a team's agent shows the name, Remove agent and Save; editing the agent of a mission
// that isn't a team shows Save with neither name nor Remove agent.
AgentEditor::AgentEditor(const AgentEditTarget& target, bool isTeam, Done done, QWidget* parent)
    : QDialog(parent), m_target(target), m_isTeam(isTeam), m_done(std::move(done)), m_model(target)
{
    setObjectName(QStringLiteral("agentEditor"));
    setWindowModality(Qt::WindowModal);
    // With the width fixed, the adjustSize() in rebuildRows() can change only the height.
    setFixedWidth(480);
    const bool adding = !target.index;
    setWindowTitle(adding ? QStringLiteral("New agent") : QStringLiteral("Edit agent"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("title"));
    QFont tf = title->font();
    tf.setPixelSize(20);
    tf.setBold(true);
    title->setFont(tf);
    title->setContentsMargins(20, 20, 20, 0);
    v->addWidget(title);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(20, 12, 20, 0);
    form->setSpacing(12);
    // Editing the lead of a one-agent mission: the mission's title names it.
    if (m_isTeam || adding) {
        auto* nameBox = group(QString());
        auto* rows = new QFormLayout(nameBox);
        auto* name = new QLineEdit(m_model.sat().name);
        name->setObjectName(QStringLiteral("name"));
        name->setPlaceholderText(QStringLiteral("Give it a name"));
        // Takes the whole satellite from the model, changes one field and puts it back, so what
        // the other fields have written since stays in place. The Model and Effort boxes do the
        // same.
        connect(name, &QLineEdit::textEdited, this, [this](const QString& text) {
            MissionDraft::Satellite sat = m_model.sat();
            sat.name = text;
            m_model.setSat(sat);
            syncConfirm();
        });
        rows->addRow(QStringLiteral("Name"), name);
        form->addWidget(nameBox);
    }

    auto* reads = group(QStringLiteral("What it reads"));
    auto* readsColumn = new QVBoxLayout(reads);
    // The rows have a layout of their own, so rebuildRows() can empty it completely without
    // touching the Add source button below.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    readsColumn->addLayout(m_rows);
    m_addSource = new QToolButton;
    m_addSource->setObjectName(QStringLiteral("addSource"));
    m_addSource->setText(QStringLiteral("Add source"));
    m_addSource->setIcon(Symbols::icon(QStringLiteral("plus"), Palette::system(Palette::System::blue, Palette::tone())));
    m_addSource->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addSource->setAutoRaise(true);
    m_addSource->setPopupMode(QToolButton::InstantPopup);
    m_addSource->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // Attached empty: fillAddMenu() fills it each time just before it opens, so the kinds on offer
    // match the rows of that moment.
    m_addSource->setMenu(new QMenu(m_addSource));
    connect(m_addSource->menu(), &QMenu::aboutToShow, this, &AgentEditor::fillAddMenu);
    readsColumn->addWidget(m_addSource, 0, Qt::AlignLeft);
    form->addWidget(reads);

    auto* pickers = group(QString());
    auto* pickerRows = new QFormLayout(pickers);
    auto* model = new QComboBox;
    model->setObjectName(QStringLiteral("model"));
    bool listed = false;
    for (const ModelChoices::Row& row : ModelChoices::options()) {
        model->addItem(row.first.isEmpty() ? QStringLiteral("Mission default (Settings)") : row.second, row.first);
        listed = listed || row.first == m_model.sat().model;
    }
    // An agent may hold a model that the options don't list. It gets a row of its own at the end,
    // so findData() finds it and the box shows what is really set. With three options and an
    // unlisted model, the extra row has index 3; without it findData() would return -1 and the box
    // would be blank.
    if (!listed) model->addItem(ModelChoices::label(m_model.sat().model), m_model.sat().model);
    model->setCurrentIndex(model->findData(m_model.sat().model));
    // activated comes only from the user's choice, not from code setting the index. The stored
    // value is the row's data, not the text on show.
    connect(model, &QComboBox::activated, this, [this, model](int i) {
        MissionDraft::Satellite sat = m_model.sat();
        sat.model = model->itemData(i).toString();
        m_model.setSat(sat);
    });
    pickerRows->addRow(QStringLiteral("Model"), model);
    auto* effort = new QComboBox;
    effort->setObjectName(QStringLiteral("effort"));
    for (const EffortChoices::Row& row : EffortChoices::all())
        effort->addItem(row.first.isEmpty() ? EffortChoices::label(QString()) : row.second, row.first);
    // Unlike the model, an effort missing from the list gets no extra row: findData() returns -1,
    // max() makes it 0 and the first row is shown. The model keeps its own value until the user
    // picks a row.
    effort->setCurrentIndex(std::max(0, effort->findData(m_model.sat().effort)));
    connect(effort, &QComboBox::activated, this, [this, effort](int i) {
        MissionDraft::Satellite sat = m_model.sat();
        sat.effort = effort->itemData(i).toString();
        m_model.setSat(sat);
    });
    pickerRows->addRow(QStringLiteral("Effort"), effort);
    pickerRows->addRow(secondary(
        QStringLiteral("Use Sonnet or Haiku for searching, reading web pages and feeds, and tracking packages.\n"
                       "Use Opus for a lead that reads every pull and writes the report. Use Low or Medium for "
                       "searching, reading and lookups.\n"
                       "Use High for a lead that reads every pull and writes the report. It's slower and uses more tokens."),
        11));
    form->addWidget(pickers);
    v->addLayout(form);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 20, 20, 20);
    // m_remove stays null when this is skipped, so callers of removeButton() have to expect that.
    if (target.index && m_isTeam) {
        m_remove = new QPushButton(QStringLiteral("Remove agent"));
        m_remove->setObjectName(QStringLiteral("remove"));
        // Push buttons in a dialog are auto-default, so one holding the focus would take the Enter
        // key away from Add or Save. Cancel is set the same way for the same reason.
        m_remove->setAutoDefault(false);
        m_remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }")
                                    .arg(Palette::system(Palette::System::red, Palette::tone()).name()));
        connect(m_remove, &QPushButton::clicked, this, [this] {
            m_done(std::nullopt);
            accept();
        });
        bar->addWidget(m_remove);
    }
    bar->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(cancel);
    m_confirm = new QPushButton(adding ? QStringLiteral("Add") : QStringLiteral("Save"));
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Qt sends no click from a disabled button, but the signal can also be emitted directly,
        // and then the name rule still has to hold.
        if (!m_confirm->isEnabled()) return;
        m_done(m_model.result());
        accept();
    });
    bar->addWidget(m_confirm);
    v->addLayout(bar);

    // The first fill comes last because rebuildRows() needs m_rows and syncConfirm() needs
    // m_confirm, which is created only just above.
    rebuildRows();
    syncConfirm();
    FocusedWheel::install(this);
}

// An existing agent can be saved whatever its name, also because the name field may not be shown
// for it. A new one needs a name with something left after trimming.
void AgentEditor::syncConfirm()
{
    m_confirm->setEnabled(m_target.index || !Text::trimBlanks(m_model.sat().name).isEmpty());
}

// clear() also deletes the previous actions, which belong to this menu, and their connections go
// with them.
void AgentEditor::fillAddMenu()
{
    QMenu* menu = m_addSource->menu();
    menu->clear();
    for (SourceRow::Kind kind : m_model.addable()) {
        QAction* a = menu->addAction(Symbols::icon(SourceRow::symbol(kind), Palette::secondary(Palette::tone())),
                                     SourceRow::label(kind));
        // Rebuilding at once is fine here: this menu belongs to the Add source button, which isn't
        // among the rows being deleted.
        connect(a, &QAction::triggered, this, [this, kind] {
            m_model.addRow(kind);
            rebuildRows();
        });
    }
}

// Discards all rows and builds them again from the model. Typed text survives because each edit
// has already reached the model, but the keyboard focus in a row doesn't.
void AgentEditor::rebuildRows()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // Deletion waits for the event loop because the call may come from an action in the kind
        // menu of one of these rows, which has to outlive its own signal.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const QColor muted = Palette::secondary(Palette::tone());
    // The hint sits in m_rows like a source row, so the next rebuild clears it away too.
    if (m_model.rows().isEmpty()) {
        auto* hint = secondary(QStringLiteral("Nothing yet: it searches the web for the mission's goal."));
        hint->setObjectName(QStringLiteral("emptyHint"));
        m_rows->addWidget(hint);
    }
    for (const SourceRow& row : m_model.rows()) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("sourceRow"));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);

        auto* kind = new QToolButton;
        kind->setObjectName(QStringLiteral("kind"));
        kind->setIcon(Symbols::icon(SourceRow::symbol(row.kind), muted));
        kind->setFixedWidth(26);
        kind->setAutoRaise(true);
        kind->setPopupMode(QToolButton::InstantPopup);
        kind->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        kind->setToolTip(SourceRow::label(row.kind) + QStringLiteral(". Click to change the kind"));
        kind->setAccessibleName(QStringLiteral("Kind: ") + SourceRow::label(row.kind));
        // setMenu() doesn't take ownership, so the button is made the menu's parent and the menu
        // goes when its row is deleted.
        auto* menu = new QMenu(kind);
        for (SourceRow::Kind k : SourceRow::kinds()) {
            QAction* a = menu->addAction(Symbols::icon(SourceRow::symbol(k), muted), SourceRow::label(k));
            // The handlers keep the row's id, not the row or its position: row refers to the
            // model's data, and positions shift when rows are added or removed.
            const QUuid id = row.id;
            connect(a, &QAction::triggered, this, [this, id, k] {
                m_model.setKind(id, k);
                // The whole row depends on its kind: the icon, the tooltip, the placeholder and
                // whether there is a text field at all.
                rebuildRows();
            });
        }
        kind->setMenu(menu);
        h->addWidget(kind);

        // This kind takes no value, so its label fills the space where the others have a text
        // field.
        if (row.kind == SourceRow::Kind::mine) {
            h->addWidget(new QLabel(SourceRow::label(row.kind)), 1);
        } else {
            auto* value = new QLineEdit(row.value);
            value->setObjectName(QStringLiteral("value"));
            value->setAccessibleName(SourceRow::label(row.kind));
            value->setPlaceholderText(SourceRow::placeholder(row.kind));
            const QUuid id = row.id;
            // Doesn't rebuild the rows, which would delete the field while the user is typing in
            // it.
            connect(value, &QLineEdit::textEdited, this, [this, id](const QString& text) { m_model.setValue(id, text); });
            h->addWidget(value, 1);
        }

        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeSource"));
        remove->setAutoRaise(true);
        remove->setIcon(Symbols::icon(QStringLiteral("minus.circle.fill"), muted));
        remove->setToolTip(QStringLiteral("Remove this source"));
        remove->setAccessibleName(QStringLiteral("Remove this source"));
        const QUuid id = row.id;
        // Queued: the button is deleted by the rebuild it starts.
        connect(remove, &QToolButton::clicked, this, [this, id] {
            m_model.removeRow(id);
            QMetaObject::invokeMethod(this, &AgentEditor::rebuildRows, Qt::QueuedConnection);
        });
        h->addWidget(remove);
        m_rows->addWidget(line);
    }
    // Lets the sheet grow or shrink with the number of rows. Old rows waiting for deletion no
    // longer count, as they have already been taken out of the layout.
    adjustSize();
}
