#include "claudeapp/view/DragHandle.h"

#include "claudeapp/Overlay.h"

#include <QMouseEvent>
#include <QVBoxLayout>

DragHandle::DragHandle(Overlay& overlay, QWidget* label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_overlay(overlay), m_label(label), m_onTap(std::move(onTap))
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(label);
    // The label and everything in it leave the pointer to the handle.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : label->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_overlay.dragChanged();
}

void DragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    m_overlay.dragChanged();
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // The handle may go with the click's effect (the tab when the dock expands): call last.
    const auto tap = m_onTap;
    if (m_overlay.dragEnded() && tap) tap();
}
