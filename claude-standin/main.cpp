// A small window that plays the chat app the paster and the typing expander
// work with, for tests and demos: its menus, its message box and the strip
// where pasted pictures land. With --dump <file>, every change of the box or
// the strip rewrites the file as "<n> pictures", a line feed, and the box's text.
// With --pictures <folder>, each pasted picture is also saved there as <n>.png.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

#include "MenuAccessible.h"

namespace {

// ChatWindow and PromptBox keep references to this object rather than copies, so it has to outlive
// each of them. main declares it before the window for that reason, and windows opened from the
// menu share the same one.
struct Options {
    QString dump;
    QString pictures;
    // When false, a pasted .png URL counts as handled but adds no picture; PNG data on the
    // clipboard is still taken.
    bool files = true;
};

// The message box: text goes in as text; pictures (PNG data, or file URLs of PNGs)
// go to the strip instead.
class PromptBox final : public QTextEdit {
public:
    // The callback runs inside the paste itself, once for each picture that decodes, so the strip
    // and the count are already up to date when the paste returns.
    PromptBox(const Options& options, std::function<void(const QImage&)> picture)
        : m_options(options), m_picture(std::move(picture))
    {
        setAcceptRichText(false);
        setObjectName(QStringLiteral("Prompt"));
        setAccessibleName(QStringLiteral("Prompt"));
    }

protected:
    // With rich text off, the base class accepts only text; without this, a drag carrying just a
    // picture or a file would be turned away before insertFromMimeData sees it.
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return source->hasImage() || source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
    }

    // The order matters: PNG data first, then file URLs, then text. A clipboard that holds both
    // the PNG data and the URL of one picture so adds it once, and PNG data that does not decode
    // falls through to the next kind.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source->hasFormat(QStringLiteral("image/png"))) {
            QImage image;
            if (image.loadFromData(source->data(QStringLiteral("image/png")), "PNG")) {
                m_picture(image);
                return;
            }
        }
        if (source->hasUrls()) {
            // Stays false when no URL was taken, which lets the paste fall back to its text. With
            // a.png and b.txt, a.png goes to the strip and the text is skipped; with b.txt alone,
            // the text is inserted.
            bool any = false;
            for (const QUrl& url : source->urls()) {
                if (!url.isLocalFile() || !url.toLocalFile().endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) continue;
                if (!m_options.files) {
                    any = true;  // taken and dropped, as an app that refuses files would
                    continue;
                }
                QImage image;
                if (image.load(url.toLocalFile(), "PNG")) {
                    m_picture(image);
                    any = true;
                }
            }
            if (any) return;
        }
        if (source->hasText()) insertPlainText(source->text());
    }

private:
    const Options& m_options;
    std::function<void(const QImage&)> m_picture;
};

// The strip, the box and m_pictures together are the state that dump() writes. Code that changes
// the strip must change the count with it and then call dump(); changes of the box get there
// through textChanged.
class ChatWindow final : public QMainWindow {
public:
    explicit ChatWindow(const Options& options) : m_options(options)
    {
        setWindowTitle(QStringLiteral("Claude"));
        auto* central = new QWidget;
        auto* column = new QVBoxLayout(central);
        m_messages = new QListWidget;
        m_messages->setAccessibleName(QStringLiteral("Chat messages"));
        m_messages->setObjectName(QStringLiteral("Chat messages"));
        column->addWidget(m_messages, 1);

        auto* composer = new QWidget;
        composer->setAccessibleName(QStringLiteral("Composer"));
        auto* composerColumn = new QVBoxLayout(composer);
        m_strip = new QHBoxLayout;
        // This stretch stays the last item of the strip for good: addPicture inserts in front of
        // it and clear() stops when it alone is left.
        m_strip->addStretch(1);
        composerColumn->addLayout(m_strip);
        auto* row = new QHBoxLayout;
        m_box = new PromptBox(m_options, [this](const QImage& image) { addPicture(image); });
        m_box->setFixedHeight(80);
        row->addWidget(m_box, 1);
        auto* send = new QPushButton(QStringLiteral("Send"));
        row->addWidget(send);
        composerColumn->addLayout(row);
        column->addWidget(composer);
        setCentralWidget(central);

        QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
        file->addAction(QStringLiteral("Search…"), QKeySequence(QStringLiteral("Ctrl+Shift+K")), this, [] {});
        file->addAction(QStringLiteral("New Session"), QKeySequence(QStringLiteral("Ctrl+N")), this, [this] { clear(); });
        // The new window has its own box and count but the same options, so it writes to the same
        // dump file: its constructor rewrites that file at once, and afterwards the latest change
        // in either window is what the file holds. Having no parent, it relies on WA_DeleteOnClose
        // to be freed.
        file->addAction(QStringLiteral("New Session in New Window"), this, [this] {
            auto* other = new ChatWindow(m_options);
            other->setAttribute(Qt::WA_DeleteOnClose);
            other->show();
        });
        file->addAction(QStringLiteral("Quit"), QKeySequence(QStringLiteral("Ctrl+Q")), qApp, &QApplication::quit);
        QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
        edit->addAction(QStringLiteral("Undo"))->setEnabled(false);
        edit->addAction(QStringLiteral("Copy"), this, [this] { m_box->copy(); });
        // The box takes Ctrl+V itself while it has the keyboard; the menu item reaches the same paste.
        edit->addAction(QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")), this, [this] { m_box->paste(); });

        connect(send, &QPushButton::clicked, this, [this] {
            // A picture without text can be sent too and adds an empty row; the list gets only the
            // text, and clear() then drops the pictures.
            if (m_box->toPlainText().isEmpty() && m_pictures == 0) return;
            m_messages->addItem(m_box->toPlainText());
            clear();
        });
        connect(m_box, &QTextEdit::textChanged, this, [this] { dump(); });
        resize(700, 500);
        // Writes the file before anything changes, so a reader finds "0 pictures" and an empty
        // text from the start.
        dump();
    }

    void showEvent(QShowEvent* event) override
    {
        QMainWindow::showEvent(event);
        m_box->setFocus();
    }

private:
    void addPicture(const QImage& image)
    {
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(image.scaled(48, 48, Qt::KeepAspectRatio)));
        label->setAccessibleName(QStringLiteral("Picture"));
        // The stretch sits at count() - 1: with two pictures there are three items, and the new
        // label goes in at index 2, after the older pictures.
        m_strip->insertWidget(m_strip->count() - 1, label);
        // Counted before saving, so the first file is 1.png. clear() sets the count back, so the
        // next session's first picture takes the name 1.png again. The save also comes before
        // dump(), so whoever reads the new count can already look for the file.
        ++m_pictures;
        if (!m_options.pictures.isEmpty())
            image.save(m_options.pictures + QLatin1Char('/') + QString::number(m_pictures) + QStringLiteral(".png"), "PNG");
        dump();
    }

    void clear()
    {
        while (m_strip->count() > 1) {
            // takeAt hands the item over to the caller, and deleting a layout item does not delete
            // its widget, so both are deleted here, the widget first while the item can still name
            // it.
            QLayoutItem* item = m_strip->takeAt(0);
            delete item->widget();
            delete item;
        }
        // Reset before the box is cleared, because clearing the box can emit textChanged and so
        // dump, which would otherwise write the old count. The dump at the end covers a box that
        // was already empty.
        m_pictures = 0;
        m_box->clear();
        dump();
    }

    void dump()
    {
        if (m_options.dump.isEmpty()) return;
        // QSaveFile puts the new content in place only at commit, so a reader polling the path
        // sees the old or the new state and no half-written one. Two pictures and the text "hi"
        // give "2 pictures", a line feed and "hi".
        QSaveFile file(m_options.dump);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(QByteArray::number(m_pictures) + " pictures\n" + m_box->toPlainText().toUtf8());
        file.commit();
    }

    const Options& m_options;
    QListWidget* m_messages = nullptr;
    QHBoxLayout* m_strip = nullptr;
    PromptBox* m_box = nullptr;
    int m_pictures = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installMenuAccessible();
    QApplication::setApplicationName(QStringLiteral("Claude"));
    QApplication::setApplicationDisplayName(QStringLiteral("Claude"));
    QCommandLineParser parser;
    const QCommandLineOption dump(QStringLiteral("dump"), QStringLiteral("Rewrite <file> on every change."),
                                  QStringLiteral("file"));
    const QCommandLineOption noFiles(QStringLiteral("no-files"), QStringLiteral("Ignore pasted file URLs."));
    const QCommandLineOption pictures(QStringLiteral("pictures"), QStringLiteral("Save each pasted picture in <folder>."),
                                      QStringLiteral("folder"));
    parser.addOptions({dump, noFiles, pictures});
    parser.addHelpOption();
    // Ends the program here for --help or an unknown option, before a window exists or the dump
    // file is touched.
    parser.process(app);
    Options options;
    options.dump = parser.value(dump);
    options.files = !parser.isSet(noFiles);
    options.pictures = parser.value(pictures);
    ChatWindow window(options);
    window.show();
    return app.exec();
}
