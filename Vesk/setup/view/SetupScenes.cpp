/*
 * Builds the widget trees behind the named pictures. Each table row pairs a name and a size with
 * the function that makes its frame, and that function sets up a model first, then the view that
 * reads it. The models start from live sources and shared stores, so a picture can show this
 * computer's state wherever the scene does not set its own.
 */
#include "setup/view/SetupScenes.h"

#include "agents/AgentStore.h"
#include "app/Permissions.h"
#include "setup/MirelSetupModel.h"
#include "setup/SetupModel.h"
#include "setup/WelcomeModel.h"
#include "setup/view/MirelSetupView.h"
#include "setup/view/SetupChecklistView.h"
#include "setup/view/WelcomeView.h"
#include "voice/KokoroInstaller.h"

#include <QVBoxLayout>

namespace SetupScenes {
namespace {

// The view at the top of a frame the size of the scene.
std::unique_ptr<QWidget> framed(const std::function<QWidget*(QWidget* frame)>& make)
{
    auto frame = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(frame.get());
    column->setContentsMargins(0, 0, 0, 0);
    // The frame is the parent, so it owns what make() returns. The stretch below takes the spare
    // height, which keeps the view at the top.
    column->addWidget(make(frame.get()), 0, Qt::AlignHCenter);
    column->addStretch();
    return frame;
}

RenderScene::Drawn mirel(const QString&)
{
    auto frame = std::make_unique<QWidget>();
    auto* model = new MirelSetupModel(AgentStore::shared(), MirelSetupModel::Bridge::live(), frame.get());
    auto* column = new QVBoxLayout(frame.get());
    column->setContentsMargins(0, 0, 0, 0);
    // Added without an alignment, so the wizard spans the whole frame width, unlike the views that
    // go through framed().
    column->addWidget(new MirelSetupView(*model, frame.get()));
    column->addStretch();
    return {std::move(frame), {}};
}

RenderScene::Drawn setup(const QString& base)
{
    // Capturing `base` by reference holds because framed() calls the function before it returns.
    return {framed([&base](QWidget* frame) {
                SetupModel::Sources sources = SetupModel::Sources::live();
                // The picture shows the sign-in it sets; no answer of claude's replaces it.
                sources.authStatus = [](std::function<void(std::optional<Setup::Auth>)>) {};
                auto* model = new SetupModel(sources);
                model->setFrozen(true);
                // Both checklist pictures come here. The new computer's state is set by hand, with
                // no refresh() to bring in what this one has.
                if (base == QLatin1String("setup-fresh")) {
                    model->setClaude(false);
                    model->setSignedIn(false);
                    model->setUv(false);
                    model->setMicName(std::nullopt);
                    model->setMic(SetupModel::Status::notDetermined);
                    model->setSpeech(SetupModel::Status::notDetermined);
                } else {
                    // Runs before the sign-in and account are set, so that the picture's values
                    // have the last word.
                    model->refresh();
                    model->setSignedIn(true);
                    model->setAccount(QStringLiteral("Max plan \u00B7 sam@example.com"));
                }
                auto* view = new SetupChecklistView(*model, KokoroInstaller::shared(), frame);
                // Goes with the view, after it.
                model->setParent(view);
                return view;
            }),
            {}};
}

RenderScene::Drawn welcome(const QString&)
{
    return {framed([](QWidget* frame) {
                auto* model = new WelcomeModel(Permissions::shared(), SetupModel::Sources::live());
                auto* view = new WelcomeView(*model, frame);
                // The view keeps a reference to the model, so the model must outlive it: as a
                // child it goes after WelcomeView's own destructor has run.
                model->setParent(view);
                return view;
            }),
            {}};
}

}  // namespace

QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    return {
        {QStringLiteral("mirel"), M::exact, {560, 900}, 2, mirel},          // persona setup wizard
        {QStringLiteral("setup"), M::exact, {580, 760}, 2, setup},          // setup checklist, signed in
        {QStringLiteral("setup-fresh"), M::exact, {580, 760}, 2, setup},    // setup checklist, new computer
    };
}

RenderScene anyOther()
{
    return {QStringLiteral("welcome"), RenderScene::Match::anything, {600, 560}, 2, welcome};  // permissions welcome window
}

}  // namespace SetupScenes
