/*
 * Builds a four-step page for setting up a Telegram bot and keeps it matched to a MirelSetupModel.
 * The widgets are made once; edits go to the model, and its changed() signal leads to refresh(),
 * which sets texts, visibility and enabled states anew. Whether an owner is known comes from
 * Telegram and not from the model, and the name used in running text comes from Mirel. While the
 * page is shown, the model also watches the clipboard and is told whether the caret rests.
 */
#include "setup/view/MirelSetupView.h"

#include "agents/Mission.h"
#include "app/AppName.h"
#include "app/Mirel.h"
#include "app/Navigation.h"
#include "app/Palette.h"
#include "platform/Workspace.h"
#include "setup/MirelSetupModel.h"
#include "setup/view/BotStep.h"
#include "telegram/Telegram.h"
#include "ui/CaretRest.h"
#include "ui/Divider.h"
#include "ui/IconTile.h"
#include "ui/LinkButton.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbol.h"
#include "ui/ThinkingDots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "setup/view/MirelSetupParts.h"

using namespace MirelSetupParts;

// The model is held by reference, so it has to be alive whenever the view refreshes, is shown or
// is hidden.
MirelSetupView::MirelSetupView(MirelSetupModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // With the width fixed, changing step contents alter only the height, which the surrounding
    // window follows.
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(16);
    column->addWidget(header());
    // The order of these calls matters: step() appends a badge each time, and refresh() pairs the
    // badges by position with its list of four done values. A fifth step needs a fifth value
    // there.
    column->addWidget(step(1, QStringLiteral("Name it and pick its look"), nameStep()));
    column->addWidget(step(2, QStringLiteral("Connect Telegram"), telegramStep()));
    column->addWidget(step(3, QStringLiteral("Say hi"), helloStep()));
    column->addWidget(step(4, QStringLiteral("Give it a first goal"), goalStep()));
    column->addWidget(Divider::line(this));
    column->addWidget(notes());

    auto* closing = new QWidget(this);
    auto* closingRow = rowOf(closing, 0);
    closingRow->addStretch();
    m_close = new QPushButton(closing);
    m_close->setDefault(true);
    m_close->setAutoDefault(true);
    connect(m_close, &QPushButton::clicked, this, &MirelSetupView::closeRequested);
    closingRow->addWidget(m_close);
    column->addWidget(closing);
    column->addStretch();

    connect(&m_model, &MirelSetupModel::changed, this, &MirelSetupView::refresh);
    // The builders leave many labels empty and the alternative blocks all unhidden, so the first
    // refresh is made by hand. It has to stay last, since it uses widgets that the calls above
    // create, m_close among them.
    refresh();
}

QWidget* MirelSetupView::header()
{
    auto* box = new QWidget(this);
    auto* row = rowOf(box, 12);
    // value() yields a default look for an index outside the list, where at() would assert.
    const Mirel::Look look = Mirel::looks().value(m_model.look());
    m_headerTile = new IconTile(look.symbol, look.color(), 44, std::nullopt, box);
    row->addWidget(m_headerTile, 0, Qt::AlignVCenter);
    auto* texts = new QWidget(box);
    auto* col = columnOf(texts, 2);
    m_title = new QLabel(texts);
    m_title->setFont(sized(font(), titlePixels, QFont::DemiBold));
    col->addWidget(m_title);
    col->addWidget(new SecondaryLabel(QStringLiteral("Your own Claude, on this computer, in Telegram. Message it from "
                                                     "anywhere; it messages you when there's news."),
                                      texts));
    row->addWidget(texts, 1, Qt::AlignVCenter);
    return box;
}

// The content is already built, with the view as its parent, when it arrives here; it then moves
// into the column under the heading. The badge is also kept in m_badges, so that refresh() can
// tick it.
QWidget* MirelSetupView::step(int n, const QString& title, QWidget* content)
{
    auto* box = new QWidget(this);
    auto* row = rowOf(box, 12);
    auto* mark = new Badge(n, box);
    m_badges << mark;
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QWidget(box);
    auto* col = columnOf(texts, 6);
    auto* heading = new QLabel(title, texts);
    heading->setFont(sized(font(), headlinePixels, QFont::DemiBold));
    col->addWidget(heading);
    content->setParent(texts);
    col->addWidget(content);
    row->addWidget(texts, 1);
    return box;
}

QWidget* MirelSetupView::nameStep()
{
    auto* box = new QWidget(this);
    auto* row = rowOf(box, 10);
    m_name = field(QStringLiteral("Mirel"), 160, box);
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setText(m_model.name());
    // textEdited fires for the user's typing but not for setText(). Filling the field from the
    // model, here or in refresh(), therefore does not send the value back to it.
    connect(m_name, &QLineEdit::textEdited, &m_model, &MirelSetupModel::setName);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    const QList<Mirel::Look>& looks = Mirel::looks();
    for (int i = 0; i < looks.size(); ++i) {
        auto* b = new LookButton(looks.at(i), box);
        // i is captured by value, so each button keeps its own index into looks(). refresh()
        // compares the same index with the model's look to decide which one is ringed.
        connect(b, &QAbstractButton::clicked, this, [this, i] { m_model.setLook(i); });
        m_looks << b;
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    row->addStretch();
    return box;
}

QWidget* MirelSetupView::telegramStep()
{
    // Both faces of this step are built and stacked here. refresh() shows one of them, depending
    // on whether the model has a bot.
    auto* box = new QWidget(this);
    auto* col = columnOf(box, 8);

    // Connected: the bot, a way out, and the picture for BotFather.
    m_botConnected = new QWidget(box);
    auto* connectedCol = columnOf(m_botConnected, 8);
    auto* connectedRow = new QWidget(m_botConnected);
    auto* cr = rowOf(connectedRow, 8);
    m_connectedLabel = new QLabel(connectedRow);
    cr->addWidget(symbolLine(QStringLiteral("checkmark.circle.fill"), m_connectedLabel, green(), calloutPixels + 1,
                             connectedRow));
    auto* disconnectButton = new LinkButton(QStringLiteral("Disconnect…"), LinkButton::Ink::link, connectedRow);
    connect(disconnectButton, &QAbstractButton::clicked, this, &MirelSetupView::disconnect);
    cr->addWidget(disconnectButton);
    cr->addStretch();
    connectedCol->addWidget(connectedRow);
    auto* pictureRow = new QWidget(m_botConnected);
    auto* pr = rowOf(pictureRow, 8);
    auto* avatar = new AvatarPicture(pictureRow);
    // refresh() casts m_avatar back to AvatarPicture without a check, so nothing else may be
    // stored in it. The same holds for m_nameChip and Chip, and for m_badges and Badge.
    m_avatar = avatar;
    pr->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* hint = new SecondaryLabel(
        QStringLiteral("Optional: send /setuserpic to BotFather, then drag this picture into the chat."), pictureRow);
    hint->setFont(sized(hint->font(), calloutPixels));
    pr->addWidget(hint, 1);
    connectedCol->addWidget(pictureRow);
    col->addWidget(m_botConnected);

    // Not connected: how to make a bot, and where its token goes.
    m_instructions = new QWidget(box);
    auto* ic = columnOf(m_instructions, 8);
    auto* steps = new QWidget(m_instructions);
    auto* sc = columnOf(steps, 5);
    // The labels are made without a parent because BotStep adopts the widgets it is given.
    const auto words = [](const QString& text) { return new QLabel(text); };
    sc->addWidget(new BotStep(1, {words(QStringLiteral("Open")), new Chip(QStringLiteral("@BotFather"))}, steps));
    sc->addWidget(new BotStep(2, {words(QStringLiteral("Send")), new Chip(QStringLiteral("/newbot"))}, steps));
    auto* nameChip = new Chip(shownName(m_model.name()));
    // This chip is kept because its text follows the name typed in step 1; the other chips are
    // fixed literals.
    m_nameChip = nameChip;
    sc->addWidget(new BotStep(3, {words(QStringLiteral("Give it a name, like")), nameChip}, steps));
    sc->addWidget(new BotStep(4, {words(QStringLiteral("Give it a username ending in")), new Chip(QStringLiteral("bot"))}, steps));
    sc->addWidget(new BotStep(
        5, {words(QStringLiteral("Tap the token it sends to copy it: ") + AppName::shown() + QStringLiteral(" catches it"))},
        steps));
    ic->addWidget(steps);
    auto* tokenRow = new QWidget(m_instructions);
    auto* tr = rowOf(tokenRow, 8);
    auto* father = new QPushButton(QStringLiteral("Open BotFather"), tokenRow);
    father->setAutoDefault(false);
    connect(father, &QPushButton::clicked, this, [this] { openLink(QStringLiteral("BotFather")); });
    tr->addWidget(father);
    m_token = field(QStringLiteral("or paste the token here"), 0, tokenRow);
    m_token->setAccessibleName(QStringLiteral("Bot token"));
    connect(m_token, &QLineEdit::textEdited, &m_model, &MirelSetupModel::setToken);
    // Return calls use() even while the "Use" button is disabled or hidden. The model therefore
    // cannot take the button's state as proof that there is a token or that no check is running.
    connect(m_token, &QLineEdit::returnPressed, &m_model, &MirelSetupModel::use);
    tr->addWidget(m_token, 1);
    // The dots and the "Use" button take turns: refresh() shows the dots while the model is
    // checking and the button otherwise.
    m_checking = new ThinkingDots(tokenRow);
    tr->addWidget(m_checking);
    m_use = new QPushButton(QStringLiteral("Use"), tokenRow);
    m_use->setAutoDefault(false);
    connect(m_use, &QPushButton::clicked, &m_model, &MirelSetupModel::use);
    tr->addWidget(m_use);
    ic->addWidget(tokenRow);
    m_problem = redLine(m_instructions);
    ic->addWidget(m_problem);
    col->addWidget(m_instructions);
    return box;
}

QWidget* MirelSetupView::helloStep()
{
    // This step is either the greeting line, once an owner is known, or the block that asks for a
    // first message.
    auto* box = new QWidget(this);
    auto* col = columnOf(box, 8);
    m_hello = new QLabel(box);
    // symbolLine() moves m_hello into a row of its own. refresh() hides that row through
    // m_hello->parentWidget(), since hiding the label alone would leave the tick standing.
    // m_startedLabel in the next step works the same way.
    col->addWidget(symbolLine(QStringLiteral("checkmark.circle.fill"), m_hello, green(), calloutPixels + 1, box));
    m_waitingBlock = new QWidget(box);
    auto* wc = columnOf(m_waitingBlock, 8);
    m_waitingText = new QLabel(m_waitingBlock);
    m_waitingText->setWordWrap(true);
    wc->addWidget(m_waitingText);
    auto* buttons = new QWidget(m_waitingBlock);
    auto* br = rowOf(buttons, 8);
    m_openBot = new QPushButton(buttons);
    m_openBot->setAutoDefault(false);
    connect(m_openBot, &QPushButton::clicked, this, [this] {
        // The bot is read at the click, as it may have changed since the button was labelled.
        // Without one nothing happens.
        if (const auto bot = m_model.bot()) openLink(*bot);
    });
    br->addWidget(m_openBot);
    m_waiting = new QWidget(buttons);
    auto* waitRow = rowOf(m_waiting, 6);
    waitRow->addWidget(new ThinkingDots(m_waiting));
    waitRow->addWidget(new SecondaryLabel(QStringLiteral("Waiting for your message…"), m_waiting));
    br->addWidget(m_waiting, 1);  // its words stay on one line
    br->addStretch();
    wc->addWidget(buttons);
    col->addWidget(m_waitingBlock);
    return box;
}

QWidget* MirelSetupView::goalStep()
{
    // This step has three faces, and refresh() picks one: the started line if a goal has been
    // started, otherwise the draft if there is one, otherwise the entry field.
    auto* box = new QWidget(this);
    auto* col = columnOf(box, 8);
    m_startedLabel = new QLabel(box);
    col->addWidget(symbolLine(QStringLiteral("checkmark.circle.fill"), m_startedLabel, green(), calloutPixels + 1, box));

    m_goalEntry = new QWidget(box);
    auto* ec = columnOf(m_goalEntry, 8);
    auto* intro = new QLabel(
        QStringLiteral("Something to keep an eye on. It reads, then messages you; it never sends or buys anything for you."),
        m_goalEntry);
    intro->setWordWrap(true);
    ec->addWidget(intro);
    auto* entryRow = new QWidget(m_goalEntry);
    auto* er = rowOf(entryRow, 8);
    m_goal = field(QStringLiteral("e.g. new Claude Code releases, or the weather before my commute"), 0, entryRow);
    m_goal->setAccessibleName(QStringLiteral("First goal"));
    m_goal->setText(m_model.goal());
    connect(m_goal, &QLineEdit::textEdited, &m_model, &MirelSetupModel::setGoal);
    // Return and "Next" both ask for a draft. Starting is left to the "Start" button on the draft,
    // so the user sees the title, brief and schedule first.
    connect(m_goal, &QLineEdit::returnPressed, &m_model, &MirelSetupModel::makeDraft);
    er->addWidget(m_goal, 1);
    m_drafting = new ThinkingDots(entryRow);
    er->addWidget(m_drafting);
    m_next = new QPushButton(QStringLiteral("Next"), entryRow);
    m_next->setAutoDefault(false);
    connect(m_next, &QPushButton::clicked, &m_model, &MirelSetupModel::makeDraft);
    er->addWidget(m_next);
    ec->addWidget(entryRow);
    m_goalProblem = redLine(m_goalEntry);
    ec->addWidget(m_goalProblem);
    col->addWidget(m_goalEntry);

    m_draftBlock = new QWidget(box);
    auto* dc = columnOf(m_draftBlock, 8);
    auto* summary = new QWidget(m_draftBlock);
    auto* sc = columnOf(summary, 4);
    m_draftTitle = new QLabel(summary);
    m_draftTitle->setFont(sized(font(), calloutPixels, QFont::DemiBold));
    sc->addWidget(m_draftTitle);
    m_draftBrief = new SecondaryLabel(QString(), summary);
    m_draftBrief->setFont(sized(font(), calloutPixels));
    sc->addWidget(m_draftBrief);
    m_draftLine = new SecondaryLabel(QString(), summary);
    m_draftLine->setFont(sized(font(), captionPixels));
    sc->addWidget(m_draftLine);
    dc->addWidget(summary);
    auto* actions = new QWidget(m_draftBlock);
    auto* ar = rowOf(actions, 8);
    m_start = new QPushButton(QStringLiteral("Start"), actions);
    m_start->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, &m_model, &MirelSetupModel::startGoal);
    ar->addWidget(m_start);
    auto* change = new LinkButton(QStringLiteral("Change"), LinkButton::Ink::link, actions);
    // Once the model has no draft, refresh() brings the entry field back with whatever goal the
    // model then holds.
    connect(change, &QAbstractButton::clicked, &m_model, &MirelSetupModel::clearDraft);
    ar->addWidget(change);
    ar->addStretch();
    dc->addWidget(actions);
    // A failed save shows under the draft, which stays.
    m_saveProblem = redLine(m_draftBlock);
    dc->addWidget(m_saveProblem);
    col->addWidget(m_draftBlock);
    return box;
}

QWidget* MirelSetupView::notes()
{
    auto* box = new QWidget(this);
    auto* col = columnOf(box, 6);
    // The lines are made without words because these contain names that can change. refresh()
    // fills them by position, so the symbols have to stay in the order of its noteTexts.
    for (const char* symbol : {"powerplug", "lock", "phone", "gauge.with.dots.needle.33percent"}) {
        auto* text = new SecondaryLabel(QString(), box);
        m_noteTexts << text;
        // Without a colour the symbol is painted in the palette's placeholder colour and the text
        // keeps its own ink.
        col->addWidget(symbolLine(QString::fromLatin1(symbol), text, std::nullopt, captionPixels, box));
    }
    return box;
}

// Needs both a bot in the model and an owner known to Telegram. A bot alone ticks steps 1 and 2,
// but step 3 still waits, "Start" stays disabled and the closing button reads "Later".
bool MirelSetupView::connected() const { return m_model.bot() && Telegram::ownerName(); }

// Does not look at the goal, so "Done" appears as soon as the bot has its owner and step 4 can be
// left for another time.
QString MirelSetupView::closeText() const { return connected() ? QStringLiteral("Done") : QStringLiteral("Later"); }

// Sets the page anew from the current state without knowing what changed, so it can run at any
// time after construction and as often as needed.
void MirelSetupView::refresh()
{
    const std::optional<QString> bot = m_model.bot();
    const bool linked = connected();
    // Two names are in use below. This one is the model's name with its fallback, for the title
    // and the chip; persona is the name Mirel reports, for the sentences about what it does.
    const QString name = shownName(m_model.name());
    const QString persona = Mirel::name();
    const QString app = AppName::shown();

    const Mirel::Look look = Mirel::looks().value(m_model.look());
    m_headerTile->setSymbol(look.symbol);
    // The tile was first made with the look's default colour; here it gets the one for the light
    // or dark tone of the present palette.
    m_headerTile->setColor(look.color(Palette::tone(palette())));
    m_title->setText(QStringLiteral("Set up ") + name + QStringLiteral(" on your phone"));
    // One value per badge, in step order. The name has a fallback and so cannot show that step 1
    // was finished; it is ticked together with step 2 once there is a bot. A bot without an owner
    // and without a goal gives true, true, false, false.
    const bool done[] = {bool(bot), bool(bot), linked, bool(m_model.started())};
    for (int i = 0; i < m_badges.size(); ++i) static_cast<Badge*>(m_badges.at(i))->setDone(done[i]);

    // Written only when different, because setText() moves the cursor to the end and clears the
    // undo history. Without the test, a refresh during typing would throw the user out of the
    // middle of a word. The token and goal fields below are guarded for the same reason.
    if (m_name->text() != m_model.name()) m_name->setText(m_model.name());
    for (int i = 0; i < m_looks.size(); ++i) {
        // At most one index equals the model's look, so this keeps the choice exclusive without a
        // button group.
        m_looks.at(i)->setChecked(i == m_model.look());
        m_looks.at(i)->update();
    }

    m_botConnected->setVisible(bool(bot));
    m_instructions->setVisible(!bot);
    if (bot) {
        m_connectedLabel->setText(QStringLiteral("Connected: @") + *bot);
        // Loads the file again on each refresh with a bot, so a picture that has changed on disk
        // shows up.
        static_cast<AvatarPicture*>(m_avatar)->reload();
    }
    static_cast<Chip*>(m_nameChip)->setText(name);
    if (m_token->text() != m_model.token()) m_token->setText(m_model.token());
    m_checking->setVisible(m_model.checking());
    m_use->setVisible(!m_model.checking());
    m_use->setEnabled(!m_model.token().isEmpty());
    m_problem->setText(m_model.problem().value_or(QString()));
    m_problem->setVisible(bool(m_model.problem()));

    m_hello->parentWidget()->setVisible(linked);
    m_waitingBlock->setVisible(!linked);
    // connected() has just found an owner's name, but Telegram is asked a second time here, so the
    // text still allows for there being none.
    if (linked)
        m_hello->setText(persona + QStringLiteral(" said hello to you (") + Telegram::ownerName().value_or(QString())
                         + QStringLiteral("), and answers only you."));
    m_waitingText->setText(QStringLiteral("Send your bot any message, and ") + persona
                           + QStringLiteral(" introduces itself. The first person to write is the only one it answers."));
    // Without a bot the button keeps its place, disabled and with a general label, and the waiting
    // line is hidden because no message could arrive yet.
    m_openBot->setText(bot ? QStringLiteral("Open @") + *bot : QStringLiteral("Open your bot"));
    m_openBot->setEnabled(bool(bot));
    m_waiting->setVisible(bool(bot));

    const auto started = m_model.started();
    const auto draft = m_model.draft();
    m_startedLabel->parentWidget()->setVisible(bool(started));
    if (started)
        m_startedLabel->setText(QStringLiteral("Started: ") + *started
                                + QStringLiteral(". Its first report is on the way to Telegram."));
    // A started goal hides both blocks, even if the model still has a draft. With no started goal,
    // a draft swaps the entry field for the draft block.
    m_goalEntry->setVisible(!started && !draft);
    m_draftBlock->setVisible(!started && draft);
    if (m_goal->text() != m_model.goal()) m_goal->setText(m_model.goal());
    m_drafting->setVisible(m_model.drafting());
    m_next->setVisible(!m_model.drafting());
    m_next->setEnabled(!m_model.goal().isEmpty());
    m_goalProblem->setText(m_model.goalProblem().value_or(QString()));
    m_goalProblem->setVisible(bool(m_model.goalProblem()));
    if (draft) {
        m_draftTitle->setText(draft->title);
        m_draftBrief->setText(draft->brief);
        // The line joins the kind and the schedule with a dot; a draft without a schedule ends in
        // "once, now".
        m_draftLine->setText(draft->kindLabel() + QStringLiteral(" · ")
                             + (draft->schedule ? draft->schedule->label() : QStringLiteral("once, now")));
    }
    // One problem text feeds two labels: m_goalProblem sits in the entry block, which is hidden
    // while a draft shows, so an error from starting the draft needs a label next to it.
    m_saveProblem->setText(m_goalProblem->text());
    m_saveProblem->setVisible(draft && m_model.goalProblem());
    // A goal can be drafted before Telegram is connected, but its reports go there, so starting
    // one waits for an owner.
    m_start->setEnabled(linked);

    // Put together on each refresh, so a changed persona name reaches the notes too.
    const QStringList noteTexts{
        persona + QStringLiteral(" needs this computer on. While it's on, ") + app
            + QStringLiteral(" keeps the computer from going to sleep (the screen can still turn off). Closing a "
                             "laptop's lid still puts it to sleep; a desktop computer at home is ideal."),
        QStringLiteral("It runs your own Claude Code, unmodified, on your own subscription, on this computer. It never "
                       "sees or sends your Claude login, and nothing is hosted: your computer talks to Telegram directly."),
        QStringLiteral("Calls: turn on Settings → Features → Calls with ") + persona
            + QStringLiteral(", then pair Olvek on your iPhone."),
        QStringLiteral("Your plan is for ordinary, personal use: goals run once a day by default, and ") + app
            + QStringLiteral(" tells you if a day gets unusually busy."),
    };
    // value() gives an empty string past the end, so a symbol without a matching text shows a
    // blank line and does not read outside the list.
    for (int i = 0; i < m_noteTexts.size(); ++i) m_noteTexts.at(i)->setText(noteTexts.value(i));
    m_close->setText(closeText());
}

void MirelSetupView::openLink(const QString& path)
{
    // The slash is added here, so callers pass a bare name: "BotFather" or the bot's username
    // without "@".
    Workspace::shared().openUrl(QUrl(telegramSite + QLatin1Char('/') + path));
}

void MirelSetupView::disconnect()
{
    Navigation::shared().confirmBotDisconnect();
    // Whether the user went through with it is read from the result: if a bot is still configured,
    // the model keeps it and the page stays as it was. This counts on the confirmation being over
    // when the call above returns.
    if (!Telegram::configured()) m_model.setBot(std::nullopt);
}

void MirelSetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // QObject:: is spelled out because the class has its own disconnect(), which hides the
    // inherited ones. Dropping an earlier connection first keeps it to one, even if a show comes
    // without a hide before it.
    QObject::disconnect(m_caretWatch);
    if (CaretRest* caret = CaretRest::current()) {
        // The present state is handed over at once, since the signal connected next reports only
        // later changes. If there is no current CaretRest, the model keeps the resting state it
        // had.
        m_model.setResting(caret->resting());
        m_caretWatch = connect(caret, &CaretRest::restingChanged, this, [this](bool resting) { m_model.setResting(resting); });
    }
    m_model.watchClipboard();
    // The owner's name and the persona name live outside the model and may have changed while the
    // page was hidden, so it does not wait for changed().
    refresh();
}

void MirelSetupView::hideEvent(QHideEvent* event)
{
    // Undoes what showEvent() set up, so that a hidden page neither follows the caret nor has the
    // model watching the clipboard. The next show starts both again.
    QObject::disconnect(m_caretWatch);
    m_model.stopWatching();
    QWidget::hideEvent(event);
}
