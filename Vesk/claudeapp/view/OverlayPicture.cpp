/*
 * Builds an expanded dock around an Overlay of its own, separate from any other, and settles its
 * layout at once so it can be drawn without an event loop.
 */
#include "claudeapp/view/OverlayPicture.h"

#include "agents/AgentStore.h"
#include "claudeapp/Overlay.h"
#include "claudeapp/view/OverlayView.h"
#include "voice/Voice.h"
#include "voice/VoiceAgent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

OverlayPicture::OverlayPicture() : m_overlay(std::make_unique<Overlay>(false))
{
    m_overlay->setLenses(LensStore::locate());
    m_overlay->expandForPicture();
    m_view = new OverlayView(*m_overlay, AgentStore::shared(), VoiceAgent::shared(), Voice::shared(), {}, this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSizeConstraint(QLayout::SetFixedSize);
    box->addWidget(m_view);
}

// Left to the QWidget base, the view would be deleted after m_overlay, which it refers to.
OverlayPicture::~OverlayPicture()
{
    // The view goes before the controller it draws.
    delete m_view;
}

std::unique_ptr<OverlayPicture> OverlayPicture::picture()
{
    auto picture = std::make_unique<OverlayPicture>();
    picture->m_view->refresh();
    // Nested layouts post new requests to their parents, so one pass may not reach the outermost.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    picture->adjustSize();
    return picture;
}
