/*
 * Builds the rows of a settings pane and puts stored values into their controls. The methods that
 * add a control connect it to the caller's writer and return pointers for the pane to keep. A
 * user's action travels from control to writer; a refresh goes the other way through the set()
 * overloads, which block signals so that showing a value does not write it back.
 */
#include "settings/view/PaneForm.h"

#include "ui/FormSection.h"
#include "ui/Segments.h"
#include "ui/SecondaryLabel.h"
#include "ui/ToggleSwitch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// The label takes the spare width, so a control added to the row's layout afterwards lands at the
// far end. `label` is written through and must not be null.
QWidget* line(QWidget* parent, QLabel** label, const QString& text)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    *label = new QLabel(text, row);
    (*label)->setWordWrap(true);
    layout->addWidget(*label, 1);
    return row;
}
}  // namespace

PaneForm::PaneForm(QWidget* parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 12, 20, 20);
    m_column->setSpacing(18);
    m_column->addStretch(1);
}

FormSection* PaneForm::addSection(const QString& header)
{
    auto* section = new FormSection(header, this);
    // The constructor's stretch stays last and holds the sections at the top: with one item in the
    // column the section goes in at 0, with two at 1.
    m_column->insertWidget(m_column->count() - 1, section);
    return section;
}

PaneForm::Toggle PaneForm::addToggle(FormSection* section, const QString& text, std::function<void(bool)> write)
{
    Toggle t{};
    t.row = line(section, &t.label, text);
    t.toggle = new ToggleSwitch(t.row);
    t.toggle->setAccessibleName(text);
    t.row->layout()->addWidget(t.toggle);
    // `write` must hold a function, as calling an empty one throws. `this` as the context ends the
    // connection with the pane.
    connect(t.toggle, &ToggleSwitch::clicked, this, [write = std::move(write)](bool on) { write(on); });
    section->addRow(t.row);
    return t;
}

PaneForm::Picker PaneForm::addPicker(FormSection* section, const QString& text,
                                     std::function<void(const QVariant&)> write)
{
    Picker p{};
    p.row = line(section, &p.label, text);
    p.box = new QComboBox(p.row);
    p.box->setAccessibleName(text);
    // On this desktop a drop-down's own name is its value: the label it is labelled by names it.
    p.label->setBuddy(p.box);
    p.box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    p.row->layout()->addWidget(p.box);
    QComboBox* box = p.box;
    // activated comes from the user's picks, not from setCurrentIndex(). The value is read from
    // the box at that moment, so it stays right after the entries were replaced.
    connect(box, &QComboBox::activated, this, [box, write = std::move(write)](int index) { write(box->itemData(index)); });
    section->addRow(p.row);
    return p;
}

// Returns the button alone; a pane that hides the whole row reaches it through the button's
// parentWidget().
QPushButton* PaneForm::addButton(FormSection* section, const QString& text, std::function<void()> press)
{
    auto* row = new QWidget(section);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* button = new QPushButton(text, row);
    layout->addWidget(button);
    layout->addStretch(1);
    connect(button, &QPushButton::clicked, this, [press = std::move(press)] { press(); });
    section->addRow(row);
    return button;
}

QLabel* PaneForm::addCaption(FormSection* section, const QString& text)
{
    auto* label = new SecondaryLabel(text, section, 0.9);
    section->addRow(label);
    return label;
}

Segments* PaneForm::addSegments(FormSection* section, const QString& text,
                                const QList<std::pair<QString, QString>>& values,
                                std::function<void(const QString&)> write)
{
    QLabel* label = nullptr;
    QWidget* row = line(section, &label, text);
    auto* segments = new Segments(values, row);
    segments->setAccessibleName(text);
    row->layout()->addWidget(segments);
    connect(segments, &Segments::picked, this, [write = std::move(write)](const QString& v) { write(v); });
    section->addRow(row);
    return segments;
}

void PaneForm::set(ToggleSwitch* toggle, bool on)
{
    if (toggle->isChecked() == on) return;
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(on);
    toggle->update();
}

void PaneForm::set(QComboBox* box, const Choices& choices, const QVariant& current)
{
    const QSignalBlocker quiet(box);
    // clear() would also drop the entries' icons, which Choices cannot carry, so a matching list
    // is left alone.
    bool same = box->count() == choices.size();
    for (int i = 0; same && i < choices.size(); ++i)
        same = box->itemData(i) == choices[i].first && box->itemText(i) == choices[i].second;
    if (!same) {
        box->clear();
        for (const auto& [value, label] : choices) box->addItem(label, value);
    }
    // With values 1, 2 and 3, a current of 3 gives index 2, while 5 leaves -1 and so an empty
    // selection. Of duplicate values the last one wins.
    int at = -1;
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].first == current) at = i;
    box->setCurrentIndex(at);
}
