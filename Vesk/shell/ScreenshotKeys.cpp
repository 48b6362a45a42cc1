/*
 * Gives the rest of the program plain functions over the shared Highlighter, which holds the state
 * behind them. createHighlighter connects it to its views and to the Enhance panel; the other
 * functions pass a single reading or setting through.
 */
#include "shell/ScreenshotKeys.h"

#include "app/Access.h"
#include "claudeapp/AskPanel.h"
#include "claudeapp/Highlighter.h"
#include "claudeapp/view/AskView.h"
#include "claudeapp/view/SelectionView.h"
#include "prompts/view/EnhanceWindow.h"

namespace ScreenshotKeys {

void createHighlighter()
{
    Highlighter& h = Highlighter::shared();
    h.setLayerMaker(SelectionView::maker());
    AskPanel::setBoxMaker(AskView::maker());
    // While the Enhance panel shows, captures go to it.
    h.setEnhance(&Enhance::visible, &Enhance::attachCapture);
    // Installing is left to Access::whenTrusted instead of being done here directly. It comes
    // last, so the makers and the Enhance hooks are in place whenever it runs.
    Access::whenTrusted([] { Highlighter::shared().install(); });
}

bool canCapture() { return Highlighter::shared().canCapture(); }
void setCanCapture(bool can) { Highlighter::shared().setCanCapture(can); }
bool screenshotKeysOn() { return Highlighter::shared().enabled(); }
void setScreenshotKeysOn(bool on) { Highlighter::shared().setEnabled(on); }
bool askAfterCapture() { return Highlighter::shared().askAfterCapture(); }
void setAskAfterCapture(bool on) { Highlighter::shared().setAskAfterCapture(on); }
// The mode crosses this boundary as text; the setter turns it back with modeFrom.
QString captureMode() { return Highlighter::rawValue(Highlighter::shared().mode()); }
void setCaptureMode(const QString& mode) { Highlighter::shared().setMode(Highlighter::modeFrom(mode)); }
QString keysLabel() { return Highlighter::shared().keysLabel(); }
bool monitorsInstalled() { return Highlighter::shared().monitorsInstalled(); }
std::optional<QDateTime> keysSeenAt() { return Highlighter::shared().keysSeenAt(); }
void installKeyMonitors() { Highlighter::shared().install(); }

}  // namespace ScreenshotKeys
