#pragma once
#include "ui/RenderScene.h"

#include <QList>

class QWidget;

// The "Pair your iPhone" window: one for the whole run, made on first use;
// closing it only hides it.
namespace OlvekPair {

void show();
// The window once made, else none.
QWidget* window();
// The render scene "pair": a fresh code, then the pairing view.
QList<RenderScene> scenes();
// Closes and forgets the window.
void resetForTesting();

}  // namespace OlvekPair
