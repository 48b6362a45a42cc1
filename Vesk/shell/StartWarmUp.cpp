#include "shell/StartWarmUp.h"

#include <QFontDatabase>
#include <QtConcurrent/QtConcurrentRun>

#include <dlfcn.h>

StartWarmUp::Early::Early()
{
    // fontconfig came in with Qt's drawing library; its loading of every configuration
    // file and font cache is most of what the font database costs.
    m_fontconfig = std::async(std::launch::async, [] {
        using Init = int (*)();
        if (const auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"))) init();
    }).share();
}

void StartWarmUp::Early::wait()
{
    m_fontconfig.wait();
}

StartWarmUp::StartWarmUp(Early& early)
{
    m_fonts = QtConcurrent::run([this, &early] {
        early.wait();
        m_families = int(QFontDatabase::families().size());
    });
}

StartWarmUp::~StartWarmUp()
{
    wait();
}

void StartWarmUp::wait()
{
    m_fonts.waitForFinished();
}
