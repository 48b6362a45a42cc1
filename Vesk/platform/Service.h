// platform/: our layer over the OS. One interface per service here, its Linux
// side in linux/, a double in tests/support/: the rest of the program sees only the
// interface, so a test can replace every call into the OS. Services that ask another
// program (AT-SPI, other windows, the clipboard's owner) never wait on it without a
// time limit.

#pragma once
#include <atomic>
#include <memory>

// How every OS service is reached. A service is an abstract class X deriving from
// Service<X>, with `static std::unique_ptr<X> makeNative();` defined in
// platform/linux/X.cpp. X::shared() answers the stand-in a test installed with
// X::setForTesting, else the native implementation, made on first use and kept
// for the life of the process (atexit handlers may still use it).
template <class X>
class Service {
public:
    virtual ~Service() = default;

    static X& shared()
    {
        if (X* standIn = slot().load()) return *standIn;
        static X* const native = X::makeNative().release();
        return *native;
    }

    // Installs a stand-in that the caller keeps alive; nullptr restores the native one.
    static void setForTesting(X* standIn) { slot().store(standIn); }

private:
    static std::atomic<X*>& slot()
    {
        static std::atomic<X*> s{nullptr};
        return s;
    }
};
