/*
 * Shows the pronunciation pairs as rows of fields and keeps them in step with m_model. Typing and
 * the add and remove buttons change the model, and its rowsChanged signal runs sync(), the one
 * place where m_rows grows or shrinks. sync() reuses the widgets it has, so a field being typed in
 * survives the round trip. Rows store no index, because a removal shifts the ones below; each
 * handler looks up its own place when it runs.
 */
#include "voice/view/NamesSection.h"

#include "ui/FormSection.h"
#include "ui/Symbols.h"
#include "voice/Pronounce.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* imageButton(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setToolTip(help);
    // The button shows only an icon, so the tooltip's words also serve as its name for screen
    // readers.
    b->setAccessibleName(help);
    b->setIcon(Symbols::icon(symbol, parent->palette().color(QPalette::WindowText), 16));
    return b;
}

}  // namespace

NamesSection::NamesSection(bool speechInstalled, QWidget* parent) : QWidget(parent), m_installed(speechInstalled)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(QStringLiteral("Names"), this);
    section->setFooter(QStringLiteral("The screen shows the name as written; the voice says it this way. Agents read "
                                      "the list too, and listen for these names when you talk."));
    m_list = new QWidget;
    auto* inner = new QVBoxLayout(m_list);
    inner->setContentsMargins(0, 0, 0, 0);
    // Rows get a layout of their own above the button's line, so appended rows land above "Add
    // Name".
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(m_rowsLayout);
    auto* add = new QPushButton(QStringLiteral("Add Name"), m_list);
    add->setObjectName(QStringLiteral("addName"));
    connect(add, &QPushButton::clicked, this, [this] { m_model.add(); });
    auto* addLine = new QHBoxLayout;
    addLine->addWidget(add);
    addLine->addStretch(1);
    inner->addLayout(addLine);
    section->addRow(m_list);
    column->addWidget(section);
    column->addStretch(1);
    connect(&m_model, &NamesModel::rowsChanged, this, &NamesSection::sync);
    // Called by hand once, to show the rows the model already holds.
    sync();
}

void NamesSection::setSpeechInstalled(bool installed)
{
    // Remembered as well as applied, because sync() sets the play button of rows made later from
    // it.
    m_installed = installed;
    for (const Row& r : m_rows) r.play->setEnabled(installed);
}

NamesSection::Row NamesSection::makeRow()
{
    // Row holds bare pointers and may be copied freely: Qt's parent chain owns the widgets, and
    // deleting r.widget takes its fields and buttons with it.
    Row r{};
    r.widget = new QWidget(m_list);
    auto* line = new QHBoxLayout(r.widget);
    line->setContentsMargins(0, 0, 0, 0);
    r.name = new QLineEdit(r.widget);
    r.name->setObjectName(QStringLiteral("name"));
    r.name->setAccessibleName(QStringLiteral("Name"));
    r.name->setPlaceholderText(QStringLiteral("Dava"));
    auto* arrow = new QLabel(r.widget);
    arrow->setPixmap(Symbols::icon(QStringLiteral("arrow.right"), palette().color(QPalette::PlaceholderText), 14).pixmap(14, 14));
    r.say = new QLineEdit(r.widget);
    r.say->setObjectName(QStringLiteral("say"));
    r.say->setAccessibleName(QStringLiteral("Say it as"));
    r.say->setPlaceholderText(QStringLiteral("ee-VAHN"));
    r.play = imageButton(QStringLiteral("speaker.wave.2.fill"), QStringLiteral("Play"), r.widget);
    r.play->setObjectName(QStringLiteral("play"));
    r.remove = imageButton(QStringLiteral("minus.circle"), QStringLiteral("Remove"), r.widget);
    r.remove->setObjectName(QStringLiteral("remove"));
    line->addWidget(r.name, 1);
    line->addWidget(arrow, 0, Qt::AlignVCenter);
    line->addWidget(r.say, 1);
    line->addWidget(r.play, 0, Qt::AlignVCenter);
    line->addWidget(r.remove, 0, Qt::AlignVCenter);
    // A row finds its place when it acts: rows above it may have gone.
    QWidget* self = r.widget;
    // Finds the row by its widget's address. With three rows and the first removed, the second
    // row's handlers now get 0 instead of 1; a widget no longer in m_rows gets -1.
    const auto index = [this, self] {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].widget == self) return i;
        return -1;
    };
    // textEdited reports the user's typing but not setText(), so the corrections sync() makes to a
    // field do not come back to the model as edits.
    connect(r.name, &QLineEdit::textEdited, this, [this, index](const QString& t) { m_model.setName(index(), t); });
    connect(r.say, &QLineEdit::textEdited, this, [this, index](const QString& t) { m_model.setSay(index(), t); });
    connect(r.play, &QToolButton::clicked, this, [this, index] {
        const int i = index();
        if (i >= 0) Q_EMIT playRequested(Pronounce::speech(m_model.rows().at(i).name));
    });
    connect(r.remove, &QToolButton::clicked, this, [this, index] { m_model.remove(index()); });
    return r;
}

void NamesSection::sync()
{
    const QList<SayAs>& rows = m_model.rows();
    // Rows are matched by place; a removal takes the widget of the row that went,
    // so the fields below keep their focus and cursor.
    while (m_rows.size() > rows.size()) {
        // The first row whose fields differ from the model is the one that went: with A, B, C
        // shown and A, C in the model, place 1 has B against C, so B's widget goes. If no place
        // differs, the last row went.
        int gone = int(m_rows.size()) - 1;
        for (int i = 0; i < rows.size(); ++i)
            if (m_rows[i].name->text() != rows[i].name || m_rows[i].say->text() != rows[i].say) {
                gone = i;
                break;
            }
        QWidget* w = m_rows.takeAt(gone).widget;
        // Hidden now, since deleteLater() acts only when control is back in the event loop.
        w->hide();
        m_rowsLayout->removeWidget(w);
        w->deleteLater();  // its own button may be the one calling
    }
    while (m_rows.size() < rows.size()) {
        // A new row starts blank; the loop below fills its fields and sets its play button.
        const Row r = makeRow();
        m_rowsLayout->addWidget(r.widget);
        if (isVisible()) r.widget->show();  // the layout would show it only later
        m_rows.append(r);
    }
    for (int i = 0; i < rows.size(); ++i) {
        Row& r = m_rows[i];
        // setText() moves the cursor to the end, so a field that already matches, such as the one
        // being typed in, is left alone.
        if (r.name->text() != rows[i].name) r.name->setText(rows[i].name);
        if (r.say->text() != rows[i].say) r.say->setText(rows[i].say);
        r.play->setEnabled(m_installed);
    }
}
