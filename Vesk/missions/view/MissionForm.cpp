/*
 * Builds the mission page as a scrolling column of sections and keeps it a mirror of
 * MissionFormModel. Data runs in a loop: input goes into the model, the model emits changed(), and
 * sync() writes the draft back into the widgets and hides the rows it doesn't need. m_syncing
 * marks that write-back, so the text boxes don't take it for typing. A second path, syncStore(),
 * refreshes the team and skills menus when the store changes and leaves typed text alone. The
 * widgets must exist before restyle() and the sync methods first run, as these use them unchecked.
 */
#include "missions/view/MissionForm.h"

#include "agents/AgentStore.h"
#include "ui/FocusedWheel.h"
#include "ui/FormSection.h"
#include "ui/GrowingTextEdit.h"
#include "app/Clock.h"
#include "app/Flavor.h"
#include "app/Palette.h"
#include "base/Time.h"
#include "missions/GoalDrafting.h"
#include "missions/MissionFormModel.h"
#include "missions/view/CustomRepeat.h"
#include "missions/view/DraftRoster.h"
#include "missions/view/ScheduleFields.h"
#include "missions/view/TemplateGallery.h"
#include "platform/Defaults.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"
#include "ui/ThinkingDots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// QLineEdit::setText() moves the cursor to the end and clears the undo history even for equal
// text. As each keystroke comes back here through sync(), an unconditional call would throw the
// cursor to the end while someone types mid-word.
void setTextIfDifferent(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text) edit->setText(text);
}

// The caption font of the notes under the team rows.
QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new SecondaryLabel(text, parent, 0.85);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The sections are built first, then the signals are connected, and only then do syncStore(),
// restyle() and sync() fill the widgets in. A new widget that one of those three uses has to be
// created above them.
MissionForm::MissionForm(MissionFormModel& model, QWidget* parent, MissionHost* host) : QWidget(parent), m_model(model)
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);  // the form's fields take the keyboard, not a filler around them
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("missionFormPage"));
    auto* sections = new QVBoxLayout(page);
    sections->setContentsMargins(24, 20, 24, 20);
    sections->setSpacing(18);

    sections->addWidget(buildGoal());
    m_gallerySection = new FormSection(QStringLiteral("Start from"));
    m_gallery = new TemplateGallery(m_model);
    m_gallerySection->addRow(m_gallery);
    sections->addWidget(m_gallerySection);

    m_blanksSection = new FormSection(QStringLiteral("Fill in"));
    auto* blanks = new QWidget;
    // Left empty here; syncBlanks() fills it with one row per blank of the draft.
    m_blankRows = new QVBoxLayout(blanks);
    m_blankRows->setContentsMargins(0, 0, 0, 0);
    m_blanksSection->addRow(blanks);
    sections->addWidget(m_blanksSection);

    sections->addWidget(buildMission());

    auto* agents = new FormSection(QStringLiteral("Agents"));
    auto* agentScroll = new QScrollArea;
    agentScroll->setObjectName(QStringLiteral("agents"));
    agentScroll->setFocusPolicy(Qt::NoFocus);  // its circles take the keyboard
    agentScroll->setFrameShape(QFrame::NoFrame);
    agentScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    agentScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    agentScroll->setWidgetResizable(true);
    agentScroll->viewport()->setAutoFillBackground(false);
    m_roster = new DraftRoster(m_model, host);
    agentScroll->setWidget(m_roster);
    m_roster->setAutoFillBackground(false);
    // With both scroll bars off, a tile cut at the bottom would have no bar to reach it by, so the
    // area takes at least the height of its row.
    agentScroll->setMinimumHeight(m_roster->sizeHint().height());
    agents->addRow(agentScroll);
    agents->setFooter(MissionFormModel::agentsFooter());
    sections->addWidget(agents);

    sections->addWidget(buildSchedule());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_cancel, &QPushButton::clicked, &m_model, &MissionFormModel::cancel);
    buttons->addWidget(m_cancel);
    m_create = new QPushButton;
    m_create->setObjectName(QStringLiteral("create"));
    m_create->setDefault(true);
    // Goes through save() rather than straight to the model, so the button and Return in a field
    // share one check.
    connect(m_create, &QPushButton::clicked, this, &MissionForm::save);
    buttons->addWidget(m_create);
    sections->addLayout(buttons);
    // Takes up the spare height of a tall window, so the sections stay packed at the top.
    sections->addStretch(1);
    scroll->setWidget(page);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Ctrl+Return is "Draft it", wherever the focus is on the page.
    auto* draftKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Limits the shortcut to focus inside this form, so it doesn't fire from elsewhere in the same
    // window.
    draftKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(draftKey, &QShortcut::activated, this, [this] {
        // Only a draft without a name is a new mission; on a saved one the shortcut does nothing.
        if (!m_model.draft().name) m_model.draftFromGoal();
    });

    connect(&m_model, &MissionFormModel::changed, this, &MissionForm::sync);
    AgentStore& store = m_model.store();
    connect(&store, &AgentStore::pluginsChanged, this, &MissionForm::syncStore);
    connect(&store, &AgentStore::agentsChanged, this, &MissionForm::syncStore);
    connect(&store, &AgentStore::allMissionsChanged, this, &MissionForm::syncStore);
    // The clock style isn't part of the draft, so a change of it has to bring about its own
    // sync().
    Defaults::shared().watch(Clock::styleKey, this, [this](const QString&) { sync(); });
    syncStore();
    restyle();
    sync();
    // Its drop-downs and date fields lie along a scrolling page.
    FocusedWheel::install(this);
}

void MissionForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colours are baked into style sheets and icons and don't follow the palette by
    // themselves. restyle() renews those it owns, and sync() redraws the icon of the "Draft it"
    // button.
    if (event->type() == QEvent::PaletteChange) {
        restyle();
        sync();
    }
}

// Sets what depends on the light or dark tone but not on the draft, so it need not run on each
// keystroke as sync() does.
void MissionForm::restyle()
{
    const Palette::Tone tone = Palette::tone(palette());
    m_create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                           " padding: 4px 14px; font-weight: 600; }"
                                           "QPushButton:disabled { background: %2; color: rgba(255,255,255,0.75); }")
                                .arg(Palette::system(Palette::System::blue, tone).name(), Palette::gray(190, 90, tone).name()));
    m_draftError->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::system(Palette::System::red, tone).name()));
    m_teams->setIcon(Symbols::icon(QStringLiteral("chevron.down"), palette().color(QPalette::WindowText), 12));
}

// Names both parts after one word: "title" gives the field "title" and its row "titleRow".
// `labelOut` is for callers whose caption changes with the draft.
QWidget* MissionForm::row(const QString& label, QWidget* control, const QString& name, QLabel** labelOut)
{
    QWidget* r = FormSection::labelled(label, control);
    r->setObjectName(name + QStringLiteral("Row"));
    control->setObjectName(name);
    // Only direct children are searched, so a label inside the control itself can't be taken for
    // the caption.
    if (labelOut) *labelOut = r->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    return r;
}

// The title, until, team, objective, role and blank fields are all made here, so Return saves from
// each of them. save() does its own check, as Return also arrives while the button is disabled.
QLineEdit* MissionForm::line(const QString& placeholder, const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    // Return is the page's default action.
    connect(edit, &QLineEdit::returnPressed, this, &MissionForm::save);
    return edit;
}

QWidget* MissionForm::buildGoal()
{
    m_goalSection = new FormSection(QStringLiteral("What's the goal?"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_goal = new GrowingTextEdit(1, 3);
    m_goal->setObjectName(QStringLiteral("goal"));
    m_goal->setPlaceholderText(QStringLiteral("Say it in one sentence"));
    // eventFilter() has to see Return before the text box does, which would insert a line break.
    m_goal->installEventFilter(this);
    connect(m_goal, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires when sync() sets the text; without the guard the write-back would
        // go into the model as if typed.
        if (!m_syncing) m_model.setGoal(m_goal->toPlainText());
    });
    line->addWidget(m_goal, 1, Qt::AlignTop);
    m_draftButton = new QPushButton(QStringLiteral("Draft it"));
    m_draftButton->setObjectName(QStringLiteral("draftIt"));
    m_draftButton->setToolTip(QStringLiteral("Ctrl+Return"));
    connect(m_draftButton, &QPushButton::clicked, &m_model, &MissionFormModel::draftFromGoal);
    // A child of the button outside any layout, so it lies on top of it; sync() positions it by
    // hand.
    m_dots = new ThinkingDots(m_draftButton);
    m_dots->hide();
    line->addWidget(m_draftButton, 0, Qt::AlignTop);
    column->addLayout(line);
    m_draftError = new QLabel;
    m_draftError->setObjectName(QStringLiteral("draftError"));
    m_draftError->setWordWrap(true);
    QFont small = m_draftError->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_draftError->setFont(small);
    m_draftError->hide();
    column->addWidget(m_draftError);
    m_goalSection->addRow(content);
    m_goalSection->setFooter(QStringLiteral("One sentence. Claude picks the kind, sources, agents and schedule and fills "
                                            "in the form below; nothing runs until you create it."));
    return m_goalSection;
}

QWidget* MissionForm::buildMission()
{
    m_missionSection = new FormSection(QStringLiteral("New mission"));
    m_title = line(QStringLiteral("Name it"), QStringLiteral("title"));
    // textEdited fires for typing only, not for setText(), so the line edits need no m_syncing
    // guard.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.edit([&](MissionDraft& d) { d.title = t; }); });
    m_missionSection->addRow(row(QStringLiteral("Title"), m_title, QStringLiteral("title")));

    m_kind = new QComboBox;
    for (const MissionFormModel::Kind& k : MissionFormModel::kinds()) m_kind->addItem(k.label, k.value);
    // activated fires only when the user picks an entry, so selecting the draft's kind in sync()
    // doesn't come back as an edit.
    connect(m_kind, &QComboBox::activated, this, [this](int i) {
        const QString kind = m_kind->itemData(i).toString();
        m_model.edit([&](MissionDraft& d) { d.kind = kind; });
    });
    m_missionSection->addRow(row(QStringLiteral("Kind"), m_kind, QStringLiteral("kind")));

    m_brief = new GrowingTextEdit(2, 4);
    connect(m_brief, &QPlainTextEdit::textChanged, this, [this] {
        // Same guard as for the goal: this box offers only textChanged, which can't tell typing
        // from sync().
        if (m_syncing) return;
        const QString text = m_brief->toPlainText();
        m_model.edit([&](MissionDraft& d) { d.brief = text; });
    });
    // The caption is kept because rows() words it for the draft.
    m_missionSection->addRow(row(QStringLiteral("What matters"), m_brief, QStringLiteral("brief"), &m_briefLabel));

    m_missionSection->addRow(buildGroup());

    m_until = line(QStringLiteral("it shows delivered"), QStringLiteral("until"));
    connect(m_until, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.edit([&](MissionDraft& d) { d.until = t; }); });
    m_untilRow = row(QStringLiteral("Until"), m_until, QStringLiteral("until"));
    m_missionSection->addRow(m_untilRow);
    return m_missionSection;
}

QWidget* MissionForm::buildGroup()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("teamGroup"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_groupToggle = new QToolButton;
    m_groupToggle->setObjectName(QStringLiteral("groupToggle"));
    m_groupToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_groupToggle->setAutoRaise(true);
    // A group the draft holds open stays open; otherwise the arrow opens and closes it.
    connect(m_groupToggle, &QToolButton::clicked, this, [this] {
        // Whether the arrow opened the group is the form's own state and not the draft's. No
        // changed() follows from it, so sync() is called directly.
        m_groupOpened = !m_groupOpened;
        sync();
    });
    column->addWidget(m_groupToggle);

    m_group = new QWidget(box);
    auto* rows = new QVBoxLayout(m_group);
    rows->setContentsMargins(18, 0, 0, 0);
    rows->setSpacing(6);

    auto* team = new QWidget;
    auto* teamLine = new QHBoxLayout(team);
    teamLine->setContentsMargins(0, 0, 0, 0);
    teamLine->setSpacing(4);
    m_circle = line(QStringLiteral("Tech, Marketing, Home\u2026"), QStringLiteral("circle"));
    connect(m_circle, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.edit([&](MissionDraft& d) { d.circle = t; }); });
    teamLine->addWidget(m_circle, 1);
    m_teams = new QToolButton;
    m_teams->setObjectName(QStringLiteral("yourTeams"));
    m_teams->setAutoRaise(true);
    m_teams->setToolTip(QStringLiteral("Your teams"));
    m_teams->setPopupMode(QToolButton::InstantPopup);
    // Hides the arrow Qt draws on a button with a menu; restyle() sets a chevron as the icon in
    // its place.
    m_teams->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_teamMenu = new QMenu(m_teams);
    // The menu starts empty and is filled by syncStore(); its button is hidden while there are no
    // teams.
    m_teams->setMenu(m_teamMenu);
    teamLine->addWidget(m_teams);
    m_teamRow = row(QStringLiteral("Team"), team, QStringLiteral("team"));
    rows->addWidget(m_teamRow);

    m_objective = line(QStringLiteral("Shared by every mission in the team"), QStringLiteral("objective"));
    connect(m_objective, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_model.edit([&](MissionDraft& d) { d.objective = t; }); });
    m_objectiveRow = row(QStringLiteral("Team objective"), m_objective, QStringLiteral("objective"));
    rows->addWidget(m_objectiveRow);

    m_role = line(QStringLiteral("CTO, CMO\u2026 shown on the lead"), QStringLiteral("role"));
    connect(m_role, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.edit([&](MissionDraft& d) { d.role = t; }); });
    rows->addWidget(row(QStringLiteral("The lead's role"), m_role, QStringLiteral("role")));

    m_skills = new QToolButton;
    m_skills->setPopupMode(QToolButton::InstantPopup);
    m_skills->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_skills->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_skillsMenu = new QMenu(m_skills);
    m_skills->setMenu(m_skillsMenu);
    auto* skillsBox = new QWidget;
    auto* skillsLine = new QHBoxLayout(skillsBox);
    skillsLine->setContentsMargins(0, 0, 0, 0);
    skillsLine->addWidget(m_skills);
    skillsLine->addStretch(1);
    // Built without row() so that the name "skills" lands on the button, not on the box that keeps
    // it left-aligned.
    m_skillsRow = FormSection::labelled(QStringLiteral("Department skills"), skillsBox);
    m_skills->setObjectName(QStringLiteral("skills"));
    rows->addWidget(m_skillsRow);
    m_noPlugins = note(QStringLiteral("No Claude plugins found on this computer."), m_group);
    m_noPlugins->setObjectName(QStringLiteral("noPlugins"));
    rows->addWidget(m_noPlugins);
    rows->addWidget(note(MissionFormModel::groupNote(), m_group));
    column->addWidget(m_group);
    return box;
}

QWidget* MissionForm::buildSchedule()
{
    auto* section = new FormSection(QStringLiteral("Schedule"));
    // The fields don't write to the draft themselves: each change they report is a function that
    // m_model.edit() applies, so an edit that alters nothing emits nothing.
    m_fields = ScheduleFields::make(
        {QStringLiteral("Now"), true, true}, [this](const auto& change) { m_model.edit(change); }, m_syncing);
    section->addRow(row(QStringLiteral("Starts"), m_fields.startNow, QStringLiteral("startNow"), &m_startLabel));
    // This row, the custom interval and the end date are added bare, without a caption from row(),
    // so sync() has no row widget to hide for them and works on the fields.
    section->addRow(m_fields.startAt);
    m_repeatRow = row(QStringLiteral("Repeat"), m_fields.repeat, QStringLiteral("repeat"));
    section->addRow(m_repeatRow);
    section->addRow(m_fields.custom);
    m_atRow = row(QStringLiteral("At"), m_fields.at, QStringLiteral("at"));
    section->addRow(m_atRow);
    m_onRow = row(QStringLiteral("On"), m_fields.on, QStringLiteral("on"));
    section->addRow(m_onRow);
    m_endsRow = row(QStringLiteral("End repeat"), m_fields.ends, QStringLiteral("ends"));
    section->addRow(m_endsRow);
    section->addRow(m_fields.endAt);

    section->setFooter(MissionFormModel::scheduleFooter());
    return section;
}

void MissionForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each appearance asks the engine for its skill packs again.
    m_model.store().queries().loadPlugins();
}

bool MissionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_goal && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Enter is the key on the numeric pad, which Qt reports apart from Return.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Return and Ctrl+Return submit the goal; Shift+Return is a line break.
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            m_model.draftFromGoal();
            // The key is consumed even when drafting didn't start, for an empty goal or one
            // already in flight, so a plain Return never adds a line break.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MissionForm::save()
{
    // Repeats the check behind the button's enabled state, because Return in a line edit gets here
    // without the button.
    if (!MissionFormModel::canSave(m_model.draft())) return;
    m_model.save();
}

// Copies the model into the widgets, never the other way. It runs on every changed(), also while
// the user types, so each write here must leave unchanged text and the cursor alone.
void MissionForm::sync()
{
    // Stays set until the last line. An early return in between would leave it on, and typing in
    // the goal and brief boxes would be ignored from then on.
    m_syncing = true;
    const MissionDraft& d = m_model.draft();
    const bool roleOnly = Flavor::current() == Flavor::ostrilla;
    // Which rows show is decided in rows() alone; the code below only applies the answer.
    const MissionFormModel::Rows r = MissionFormModel::rows(d, roleOnly);

    m_goalSection->setVisible(r.goal);
    m_gallerySection->setVisible(r.goal);
    // Keeps the cursor where it is, as this text may be the very one being typed.
    m_goal->setTextKeepingCursor(m_model.goal());
    const bool drafting = m_model.drafting();
    m_draftButton->setEnabled(GoalDrafting::canDraft(m_model.goal(), drafting));
    // While a draft is in flight the button gives up its text and icon to make room for the dots.
    m_draftButton->setText(drafting ? QString() : QStringLiteral("Draft it"));
    m_draftButton->setIcon(drafting ? QIcon() : Symbols::icon(QStringLiteral("sparkles"), palette().color(QPalette::ButtonText), 14));
    // Centres the dots by hand: on a button 90 wide, dots 30 wide start at (90 - 30) / 2 = 30.
    if (drafting) m_dots->move((m_draftButton->width() - m_dots->sizeHint().width()) / 2,
                               (m_draftButton->height() - m_dots->sizeHint().height()) / 2);
    m_dots->resize(m_dots->sizeHint());
    m_dots->setVisible(drafting);
    m_draftError->setText(m_model.draftError().value_or(QString()));
    m_draftError->setVisible(m_model.draftError().has_value());

    m_blanksSection->setVisible(r.blanks);
    // Runs inside the m_syncing span and may replace the blank fields, but only when the blanks
    // themselves changed.
    syncBlanks();

    m_missionSection->setHeader(r.header);
    setTextIfDifferent(m_title, d.title);
    ScheduleFields::selectData(m_kind, d.kind);
    m_briefLabel->setText(r.briefLabel);
    m_brief->setPlaceholderText(r.briefPlaceholder);
    m_brief->setTextKeepingCursor(d.brief);
    // Either one is enough: when the draft wants the group open, a click on the arrow flips
    // m_groupOpened and the group still shows.
    const bool open = r.groupOpen || m_groupOpened;
    m_groupToggle->setText(r.groupLabel);
    m_groupToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_group->setVisible(open);
    m_teamRow->setVisible(r.team);
    m_objectiveRow->setVisible(r.team);
    setTextIfDifferent(m_circle, d.circle);
    setTextIfDifferent(m_objective, d.objective);
    setTextIfDifferent(m_role, d.role);
    m_skills->setText(MissionFormModel::skillsTitle(d.plugins));
    // The draft decides the ticks. A click ticks its entry at once, and this pass sets it to what
    // the model made of that click.
    for (QAction* a : m_skillsMenu->actions()) a->setChecked(d.plugins.contains(a->data().toString()));
    m_untilRow->setVisible(r.until);
    setTextIfDifferent(m_until, d.until);


    m_startLabel->setText(r.startLabel);
    // The visibility of the start and end dates is passed along here, while the rows with captions
    // are shown or hidden just below.
    ScheduleFields::show({m_fields.startNow, m_fields.startAt, m_fields.repeat, m_fields.custom, m_fields.at, m_fields.on, m_fields.ends, m_fields.endAt}, d, r.startAt, r.endAt);
    m_repeatRow->setVisible(r.repeat);
    m_fields.custom->setVisible(r.custom);
    m_atRow->setVisible(r.at);
    m_onRow->setVisible(r.on);
    m_endsRow->setVisible(r.endRepeat);

    m_create->setText(MissionFormModel::buttonTitle(d));
    m_create->setEnabled(MissionFormModel::canSave(d));
    m_create->setToolTip(MissionFormModel::buttonTip(d));
    // From here on, changes in the text boxes count as typing again.
    m_syncing = false;
}

void MissionForm::syncBlanks()
{
    const QList<MissionDraft::Blank>& blanks = m_model.draft().blanks;
    QStringList keys;
    // The value is left out on purpose: typing into a blank leaves its key the same, so the field
    // under the cursor isn't rebuilt. The line breaks keep the parts apart, so "ab" with "c"
    // differs from "a" with "bc".
    for (const MissionDraft::Blank& b : blanks) keys << b.key + QLatin1Char('\n') + b.label + QLatin1Char('\n') + b.prompt;
    if (keys != m_blankKeys) {
        m_blankKeys = keys;
        // takeAt() hands over the layout item but not its widget, so both are deleted. The old
        // fields must be gone at once, or the search by name below could find one of them instead
        // of its successor.
        while (QLayoutItem* item = m_blankRows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const MissionDraft::Blank& b : blanks) {
            auto* edit = line(b.prompt, QStringLiteral("blank-") + b.key);
            // Captures the key and not the blank, since the draft's list can be replaced while the
            // field lives. A key that has left the draft matches nothing and changes nothing.
            connect(edit, &QLineEdit::textEdited, this, [this, key = b.key](const QString& t) {
                m_model.edit([&](MissionDraft& d) {
                    for (MissionDraft::Blank& blank : d.blanks)
                        if (blank.key == key) blank.value = t;
                });
            });
            QWidget* r = FormSection::labelled(b.label, edit);
            m_blankRows->addWidget(r);
            // A widget added under a parent already on screen isn't visible at once, so the row is
            // shown explicitly.
            r->show();
        }
    }
    // Runs after a rebuild too, as new fields start with only their prompt and get their values
    // here.
    for (const MissionDraft::Blank& b : blanks)
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("blank-") + b.key)) setTextIfDifferent(edit, b.value);
    m_blanksSection->setFooter(MissionFormModel::blanksFooter(m_model.draft()));
}

void MissionForm::syncStore()
{
    AgentStore& store = m_model.store();
    // The team menu: rebuilt only when the list of teams changed.
    const QStringList circles = store.views().circles();
    // The menu itself is the record of what was last shown, so there is no second list to keep in
    // step.
    QStringList shown;
    for (QAction* a : m_teamMenu->actions()) shown << a->text();
    if (shown != circles) {
        m_teamMenu->clear();
        for (const QString& team : circles)
            m_teamMenu->addAction(team, this, [this, team] { m_model.pickTeam(team); });
    }
    m_teams->setVisible(!circles.isEmpty());

    const QList<Plugin>& plugins = store.queries().plugins();
    QStringList items;
    // The shown text is compared along with the name, so a plugin whose wording changed gets a new
    // entry as well.
    for (const Plugin& p : plugins) items << p.name + QLatin1Char('\n') + MissionFormModel::skillItem(p);
    QStringList present;
    for (QAction* a : m_skillsMenu->actions()) present << a->data().toString() + QLatin1Char('\n') + a->text();
    if (present != items) {
        m_skillsMenu->clear();
        for (const Plugin& p : plugins) {
            QAction* a = m_skillsMenu->addAction(MissionFormModel::skillItem(p));
            // The plain name is kept as data because the shown text may differ from it; sync()
            // looks the plugin up by this data.
            a->setData(p.name);
            a->setCheckable(true);
            // A rebuild isn't always followed by sync(), so new entries take their tick from the
            // draft right here.
            a->setChecked(m_model.draft().plugins.contains(p.name));
            // triggered answers a user's choice but not setChecked(), so the ticks set by sync()
            // don't toggle the plugin in the draft.
            connect(a, &QAction::triggered, this, [this, name = p.name] { m_model.togglePlugin(name); });
        }
    }
    // Exactly one of the two shows: the skills row, or the note that there are no plugins.
    m_skillsRow->setVisible(!plugins.isEmpty());
    m_noPlugins->setVisible(plugins.isEmpty());
}
