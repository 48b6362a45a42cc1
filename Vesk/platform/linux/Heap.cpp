#include "platform/Heap.h"

#include <malloc.h>

namespace Heap {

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
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

}  // namespace Heap
