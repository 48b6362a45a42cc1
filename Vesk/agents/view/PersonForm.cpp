/*
 * Shows a form for a new or an existing person and keeps its widgets in step with a
 * PersonFormModel. A user's edit goes from the widget into the model; the model's changed signal
 * then runs sync, which writes the fields back into the widgets. The build methods create those
 * widgets once, and sync uses most of them without a null check, so they must have run before it.
 * Showing the form fills the model, Done or Return saves through it, and the outcome leaves
 * through the callbacks given to the constructor.
 */
#include "agents/view/PersonForm.h"

#include "app/MenuPlace.h"
#include "agents/EffortChoices.h"

#include "ui/SecondaryLabel.h"
#include "agents/Agent.h"
#include "agents/People.h"
#include "ui/ColorSwatch.h"
#include "ui/FocusedWheel.h"
#include "ui/FormSection.h"
#include "ui/GrowingTextEdit.h"
#include "agents/view/PersonAvatar.h"
#include "ui/ToggleSwitch.h"
#include "app/Palette.h"
#include "ui/IconTile.h"
#include "ui/Symbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int maxWidth = 640;
// The gap between the floating Done button and the form's top and right edges.
constexpr int doneMargin = 16;

QLabel* secondaryLabel(const QString& text, QWidget* parent, qreal scale = 1.0)
{
    return new SecondaryLabel(text, parent, scale);
}

// A row of a label column (title, and a caption under it) and a switch.
QWidget* switchRow(const QString& title, const QString& caption, ToggleSwitch* toggle, QWidget* leading = nullptr)
{
    // The row is made without a parent, so whoever calls this must put it into a layout or delete
    // it.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    line->setSpacing(8);
    // Adding a widget to the row's layout also makes it a child of the row, so a leading icon
    // needs no parent of its own.
    if (leading) line->addWidget(leading, 0, Qt::AlignVCenter);
    auto* text = new QWidget(row);
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new QLabel(title, text));
    if (!caption.isEmpty()) column->addWidget(secondaryLabel(caption, text, 0.85));
    line->addWidget(text, 1);
    toggle->setParent(row);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

PersonForm::PersonForm(People& people, std::optional<Person> editing, std::function<void()> cancel, Done done,
                       QWidget* parent)
    : QWidget(parent), m_people(people), m_editing(std::move(editing)), m_cancel(std::move(cancel)),
      m_done(std::move(done))
{
    // Asked once, for a new person only. When editing, the list stays empty, which leaves out the
    // "Put them on" section further down.
    if (!m_editing && m_people.store().missions) m_missions = m_people.store().missions();

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // the form's fields take the keyboard, not a filler around them
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(20, 20, 20, 24);
    // The stretches of 1, 100 and 1 give the column nearly all the width until it reaches its
    // maximum; what is left is then shared by the two sides. With 1000 for the page, the margins
    // leave 960, the column stops at 640 and about 160 stays free on each side.
    centre->addStretch(1);
    auto* column = new QWidget(page);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(18);
    centre->addWidget(column, 100);
    centre->addStretch(1);

    // Sits right under the identity section but takes no room while hidden; save() shows it with
    // the reason for a failure.
    m_problem = new QLabel(column);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    QPalette warn = m_problem->palette();
    warn.setColor(QPalette::WindowText, Palette::system(Palette::System::red, Palette::tone(warn)));
    m_problem->setPalette(warn);
    m_problem->hide();

    // The order here is the order on the page. Each call also sets the member pointers that sync()
    // reads, so a section with widgets used there cannot simply be left out.
    sections->addWidget(buildIdentity());
    sections->addWidget(m_problem);
    sections->addWidget(buildVoice());
    sections->addWidget(buildBrain());
    sections->addWidget(buildPurpose());
    sections->addWidget(buildReading());
    sections->addWidget(buildWork());
    sections->addWidget(buildTools());
    if (!m_missions.isEmpty()) sections->addWidget(buildAssign());
    sections->addStretch(1);
    scroll->setWidget(page);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // A child of the form rather than of the scrolled page, and in no layout, so it floats above
    // the content while that scrolls. placeDone() gives it its position.
    m_doneButton = new QPushButton(QStringLiteral("Done"), this);
    m_doneButton->setObjectName(QStringLiteral("done"));
    m_doneButton->setCursor(Qt::PointingHandCursor);
    const QColor accent = Palette::system(Palette::System::blue, Palette::tone(palette()));
    // The radius of 16 is half the minimum height of 32, which makes the ends round.
    m_doneButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                       " padding: 0 20px; min-height: 32px; font-weight: 600; }"
                       "QPushButton:disabled { background: %2; color: rgba(255,255,255,0.75); }")
            .arg(accent.name(), Palette::gray(190, 90, Palette::tone(palette())).name()));
    connect(m_doneButton, &QPushButton::clicked, this, &PersonForm::save);
    m_doneButton->raise();

    // This already runs sync(), so it has to come after the sections and the Done button exist.
    setModelChoices(ModelChoices::options());

    connect(&m_model, &PersonFormModel::changed, this, &PersonForm::sync);
    sync();
    // Its drop-downs lie along a scrolling page.
    FocusedWheel::install(this);
}

// The pointer to member says which text of the model the field edits, so one function serves
// several fields. The name is both the object name and the key under which sync() finds the field,
// so it must match a key in the table there.
QLineEdit* PersonForm::field(QString PersonFormModel::Fields::*member, const QString& placeholder, const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    // textEdited comes from the user's typing only, not from setText, so the text that sync()
    // writes does not come back as an edit.
    connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) { m_model.setText(member, text); });
    // Return is the form's default action.
    connect(edit, &QLineEdit::returnPressed, this, &PersonForm::save);
    m_fields.insert(name, edit);
    return edit;
}

QWidget* PersonForm::buildIdentity()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QWidget(box);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    m_avatar = new PersonAvatar(56, header);
    line->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* title = new QLabel(PersonFormModel::title(m_editing), header);
    title->setObjectName(QStringLiteral("title"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.55);
    big.setBold(true);
    title->setFont(big);
    line->addWidget(title, 1, Qt::AlignVCenter);
    column->addWidget(header);
    column->addSpacing(6);

    auto* section = new FormSection(QString(), box);
    section->addRow(FormSection::labelled(
        QStringLiteral("Name"), field(&PersonFormModel::Fields::name, QStringLiteral("Rita, Scout, Price watcher"),
                                      QStringLiteral("name"))));
    section->addRow(FormSection::labelled(
        QStringLiteral("Say it as"),
        field(&PersonFormModel::Fields::sayAs, QStringLiteral("Only if it's said differently, like ee-VAHN"),
              QStringLiteral("sayAs"))));

    auto* colours = new QWidget;
    auto* row = new QHBoxLayout(colours);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Color"), colours));
    row->addStretch(1);
    for (const Person::Swatch& s : Person::colors(Palette::tone(palette()))) {
        auto* swatch = new ColorSwatch(s.name, s.color, colours);
        swatch->setObjectName(QStringLiteral("color-") + s.name);
        // A click changes only the model; the mark on the chosen swatch moves when sync() compares
        // the names. The name is copied into the lambda because the loop's swatch is gone by then.
        connect(swatch, &QAbstractButton::clicked, this,
                [this, name = s.name] { m_model.setText(&PersonFormModel::Fields::color, name); });
        m_swatches << swatch;
        row->addWidget(swatch);
    }
    section->addRow(colours);
    column->addWidget(section);
    return box;
}

QWidget* PersonForm::buildVoice()
{
    auto* section = new FormSection(QStringLiteral("Voice"));
    m_voice = new QComboBox;
    m_voice->setObjectName(QStringLiteral("voice"));
    for (const QString& v : PersonFormModel::voices()) m_voice->addItem(PersonFormModel::voiceLabel(v), v);
    // activated is sent for a choice by the user and not for setCurrentIndex, so sync() can select
    // a row without writing to the model.
    connect(m_voice, &QComboBox::activated, this, [this](int index) {
        m_model.setText(&PersonFormModel::Fields::voice, m_voice->itemData(index).toString());
    });
    // The drop-down beside its label, which names it, and the sample's button after it.
    QWidget* row = FormSection::labelled(QStringLiteral("Voice"), m_voice);
    m_play = new QToolButton(row);
    m_play->setObjectName(QStringLiteral("play"));
    m_play->setAutoRaise(true);
    m_play->setToolTip(QStringLiteral("Play"));
    m_play->setAccessibleName(QStringLiteral("Play a sample of the voice"));
    m_play->setIcon(Symbols::icon(QStringLiteral("speaker.wave.2.fill"), palette().color(QPalette::WindowText), 16));
    // The sample is asked for at the click, so it follows the model's fields as they are then.
    connect(m_play, &QToolButton::clicked, this, [this] { Q_EMIT sampleRequested(m_model.sample()); });
    // The cast relies on FormSection::labelled laying its row out with a QHBoxLayout; another
    // layout there would make this call invalid.
    static_cast<QHBoxLayout*>(row->layout())->addWidget(m_play, 0, Qt::AlignTop);
    section->addRow(row);
    // Kept so that showEvent() can fill or hide it, depending on whether speech is installed.
    m_voiceFooter = section->footer();
    return section;
}

QWidget* PersonForm::buildBrain()
{
    auto* section = new FormSection(QStringLiteral("Brain"));
    // Left without rows here: sync() fills it, since the choices can be replaced later and depend
    // on the person's own model.
    m_modelPicker = new QComboBox;
    m_modelPicker->setObjectName(QStringLiteral("model"));
    connect(m_modelPicker, &QComboBox::activated, this, [this](int index) {
        m_model.setText(&PersonFormModel::Fields::model, m_modelPicker->itemData(index).toString());
    });
    section->addRow(FormSection::labelled(QStringLiteral("Model"), m_modelPicker));
    m_effort = new QComboBox;
    m_effort->setObjectName(QStringLiteral("effort"));
    for (const auto& [value, label] : EffortChoices::all()) m_effort->addItem(label, value);
    connect(m_effort, &QComboBox::activated, this, [this](int index) {
        m_model.setText(&PersonFormModel::Fields::effort, m_effort->itemData(index).toString());
    });
    section->addRow(FormSection::labelled(QStringLiteral("Effort"), m_effort));
    section->setFooter(ModelChoices::advice());
    return section;
}

QWidget* PersonForm::buildPurpose()
{
    auto* section = new FormSection(QStringLiteral("Purpose"));
    section->addRow(FormSection::labelled(
        QStringLiteral("Role"),
        field(&PersonFormModel::Fields::role, QStringLiteral("Researcher, Analyst, Watcher"), QStringLiteral("role"))));
    m_about = new GrowingTextEdit(2, 5);
    m_about->setObjectName(QStringLiteral("about"));
    m_about->setPlaceholderText(QStringLiteral("What they're good at and care about"));
    // QPlainTextEdit has no signal for typing alone; textChanged also follows changes made by
    // code.
    connect(m_about, &QPlainTextEdit::textChanged, this,
            [this] { m_model.setText(&PersonFormModel::Fields::about, m_about->toPlainText()); });
    section->addRow(FormSection::labelled(QStringLiteral("About"), m_about));
    section->setFooter(QStringLiteral("Like a person on your team: give them a role, then put them on missions."));
    return section;
}

QWidget* PersonForm::buildReading()
{
    auto* section = new FormSection(QStringLiteral("What they read"));
    section->addRow(FormSection::labelled(
        QStringLiteral("Subreddits"),
        field(&PersonFormModel::Fields::reddit, QStringLiteral("ClaudeAI, LocalLLaMA"), QStringLiteral("reddit"))));
    section->addRow(FormSection::labelled(
        QStringLiteral("Hacker News search"),
        field(&PersonFormModel::Fields::hn, QStringLiteral("AI agents"), QStringLiteral("hn"))));
    section->addRow(FormSection::labelled(
        QStringLiteral("Websites or searches"),
        field(&PersonFormModel::Fields::web, QStringLiteral("https://www.anthropic.com/news, claude code changelog"),
              QStringLiteral("web"))));
    return section;
}

QWidget* PersonForm::buildWork()
{
    auto* section = new FormSection(QStringLiteral("How they work"));
    m_instructions = new GrowingTextEdit(3, 8);
    m_instructions->setObjectName(QStringLiteral("instructions"));
    m_instructions->setPlaceholderText(QStringLiteral("How they work: tone, format, what to skip"));
    connect(m_instructions, &QPlainTextEdit::textChanged, this,
            [this] { m_model.setText(&PersonFormModel::Fields::instructions, m_instructions->toPlainText()); });
    section->addRow(FormSection::labelled(QStringLiteral("Instructions"), m_instructions));
    return section;
}

QWidget* PersonForm::buildTools()
{
    auto* section = new FormSection(QStringLiteral("What they can use"));
    for (const AbilityGroup& group : AbilityGroup::all()) {
        auto* toggle = new ToggleSwitch;
        toggle->setObjectName(QStringLiteral("group-") + group.id);
        toggle->setAccessibleName(group.title);
        // clicked comes from the user and not from setChecked, so sync() can set the switch
        // freely. The group is captured by value, as the lambda outlives the loop.
        connect(toggle, &QAbstractButton::clicked, this, [this, group](bool on) { m_model.setGroupOn(group, on); });
        m_groups.insert(group.id, toggle);
        section->addRow(switchRow(group.title, group.detail, toggle));
    }
    section->setFooter(QStringLiteral("Tools their runs get. Off means they never see it. They still can't send or buy anything."));
    return section;
}

// Called only when there are missions to offer. Otherwise m_assign stays empty and the loop over
// it in sync() does nothing.
QWidget* PersonForm::buildAssign()
{
    auto* section = new FormSection(QStringLiteral("Put them on"));
    for (const Agent& agent : std::as_const(m_missions)) {
        auto* toggle = new ToggleSwitch;
        toggle->setObjectName(QStringLiteral("assign-") + agent.name);
        toggle->setAccessibleName(agent.title());
        connect(toggle, &QAbstractButton::clicked, this,
                [this, name = agent.name](bool on) { m_model.setAssigned(name, on); });
        m_assign.insert(agent.name, toggle);
        const QColor colour = Palette::colorOfKind(agent.mission ? agent.mission->kind : std::nullopt);
        section->addRow(switchRow(agent.title(), QString(), toggle, new IconTile(agent.icon, colour, 22)));
    }
    return section;
}

// May be called again while the form is in use: sync() rebuilds the list where it differs and
// selects the model's current value again.
void PersonForm::setModelChoices(const QList<ModelChoices::Row>& rows)
{
    m_modelRows = rows;
    sync();
}

QString PersonForm::problem() const
{
    // isHidden looks at the label's own state, unlike isVisible, so a problem is reported even
    // while the form itself is not on screen.
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void PersonForm::sync()
{
    const PersonFormModel::Fields& f = m_model.fields();
    const QHash<QString, QString> texts{{QStringLiteral("name"), f.name},     {QStringLiteral("sayAs"), f.sayAs},
                                        {QStringLiteral("role"), f.role},     {QStringLiteral("reddit"), f.reddit},
                                        {QStringLiteral("hn"), f.hn},         {QStringLiteral("web"), f.web}};
    // setText moves the cursor to the end, so a field is written only when its text differs.
    // Without that check, typing in the middle of a word would throw the cursor to the end after
    // each letter.
    for (auto it = texts.begin(); it != texts.end(); ++it)
        if (QLineEdit* edit = m_fields.value(it.key()); edit && edit->text() != it.value()) edit->setText(it.value());
    m_about->setTextKeepingCursor(f.about);
    m_instructions->setTextKeepingCursor(f.instructions);

    m_avatar->setAvatar(m_model.preview());
    for (ColorSwatch* s : std::as_const(m_swatches)) s->setChosen(s->name() == f.color);
    // findData gives -1 for a value that is not in the list, and qMax turns that into the first
    // row.
    m_voice->setCurrentIndex(qMax(0, m_voice->findData(f.voice)));

    // The person's own model stays choosable even when the list does not offer it.
    QList<ModelChoices::Row> rows = m_modelRows;
    const bool listed = std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.first == f.model; });
    if (!listed) rows << ModelChoices::Row{f.model, ModelChoices::label(f.model)};
    // Rows are compared by value and label, and the list is rebuilt only on a difference. With
    // choices a and b and a person on c, the picker holds a, b, c; once the person is switched to
    // a, the extra row is no longer added and the count of 3 against 2 forces a rebuild.
    bool same = m_modelPicker->count() == rows.size();
    for (int i = 0; same && i < rows.size(); ++i)
        same = m_modelPicker->itemData(i).toString() == rows[i].first && m_modelPicker->itemText(i) == rows[i].second;
    if (!same) {
        m_modelPicker->clear();
        for (const auto& [value, label] : rows) m_modelPicker->addItem(label, value);
    }
    m_modelPicker->setCurrentIndex(qMax(0, m_modelPicker->findData(f.model)));
    const int effort = m_effort->findData(f.effort);
    // An effort outside the standard choices is added as its own label, so the lookup below finds
    // it. Unlike an extra model, the row then stays for the life of the form.
    if (effort < 0) m_effort->addItem(f.effort, f.effort);
    m_effort->setCurrentIndex(qMax(0, m_effort->findData(f.effort)));

    for (const AbilityGroup& group : AbilityGroup::all())
        if (ToggleSwitch* t = m_groups.value(group.id)) t->setChecked(m_model.groupOn(group));
    for (auto it = m_assign.begin(); it != m_assign.end(); ++it) it.value()->setChecked(m_model.assigned(it.key()));
    m_doneButton->setEnabled(m_model.canSave());
}

void PersonForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at each show event, and the person's values enter the model only here; the syncs in the
    // constructor worked on the model's initial fields.
    m_model.fill(m_editing);
    // Looked up again at each show, so voices installed in the meantime enable the sample button
    // and hide the footer the next time.
    const bool installed = PersonFormModel::speechInstalled(m_people.dataFolder());
    m_play->setEnabled(installed);
    m_voiceFooter->setText(installed ? QString() : QStringLiteral("The voices need Kokoro: ") + MenuPlace::setupChecklist());
    m_voiceFooter->setVisible(!installed);
    placeDone();
}

void PersonForm::keyPressEvent(QKeyEvent* event)
{
    // Fields leave Escape to their form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Only a plain Escape counts; with a modifier the key goes on to QWidget, which leaves it
        // to the parent.
        escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PersonForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDone();
}

void PersonForm::placeDone()
{
    // The size has to be settled first, as the position is counted from the right edge. In a form
    // 800 wide, a button 90 wide lands at x = 800 - 16 - 90 = 694.
    m_doneButton->adjustSize();
    m_doneButton->move(width() - doneMargin - m_doneButton->width(), doneMargin);
    m_doneButton->raise();
}

void PersonForm::save()
{
    // Return in a field calls this directly, past the disabled Done button, so the check is needed
    // here too.
    if (!m_model.canSave()) return;
    QString problem;
    const auto saved = m_model.save(m_editing, m_people, m_missions, &problem);
    if (!saved) {
        // The form stays, with the reason, so nothing typed is lost.
        m_problem->setText(problem);
        m_problem->show();
        return;
    }
    // Clears the reason left by an earlier failed attempt, so problem() is empty again after a
    // success.
    m_problem->hide();
    m_problem->clear();
    // Comes last, so nothing here touches the form after the callback has run.
    if (m_done) m_done(saved);
}

void PersonForm::escape()
{
    // Without a cancel callback, the done callback gets an empty value, which tells leaving apart
    // from a saved person. With neither set, Escape does nothing.
    if (m_cancel) m_cancel();
    else if (m_done) m_done(std::nullopt);
}
