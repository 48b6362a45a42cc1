#include "platform/Heap.h"

#include <atomic>
#include <malloc.h>
#include <thread>

namespace Heap {

namespace {
thread_local int trimsHere = 0;
std::atomic<int> trimsDoneAside{0};
std::atomic<int> askedAside{0};  // asked and not yet answered by a trim begun after

void trim()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}
}  // namespace

void keepLargeBlocksApart()
{
#ifdef __GLIBC__
    // A fixed threshold also stops glibc from raising it after the first large
    // free, which would bring the large blocks back into the heap.
    ::mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
}

void giveBackFree()
{
    trim();
    ++trimsHere;
}

void giveBackFreeAside()
{
    // A trim under way sees it and trims once more when it is done.
    if (askedAside.fetch_add(1) != 0) return;
    std::thread([] {
        int taken = askedAside.load();
        for (;;) {
            trim();
            ++trimsDoneAside;
            // One trim answers every ask made before it began.
            if (askedAside.fetch_sub(taken) == taken) return;
            taken = askedAside.load();
        }
    }).detach();
}

int trimsOnThisThread()
{
    return trimsHere;
}

int trimsAside()
{
    return trimsDoneAside.load();
}

}  // namespace Heap
