#pragma once

// The process's allocator, tuned for a program that holds tens of thousands of
// small records for days and now and then rebuilds large lists of them.
namespace Heap {
// Blocks of 64 kB and more get pages of their own and give them back when freed,
// so the large lists a refresh rebuilds do not leave holes in the heap that
// small long-lived strings then pin. Call first thing in main. The program does not:
// measured at 100 x 300 runs it kept neither the resident nor the peak memory lower,
// and every large block then costs an mmap and a munmap (the benchmark compares both).
void keepLargeBlocksApart();
// Gives back the free pages of every heap, after a large read left them free.
void giveBackFree();
// The same on a thread of its own: the trim takes tens of milliseconds, most of them
// the page tables' flush on every core, which a caller that must keep answering
// (the main loop) should not wait for. One at a time: asked meanwhile, it trims once more.
void giveBackFreeAside();
// Trims made so far by giveBackFree() on the calling thread, and by giveBackFreeAside()
// (done, not asked); for tests.
int trimsOnThisThread();
int trimsAside();
}  // namespace Heap
