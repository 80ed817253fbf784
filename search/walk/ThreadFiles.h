#pragma once
// How a search's workers hold the files they open. Every open and close of a descriptor takes
// the lock of the descriptor table it lands in, and every open takes a reference on the
// opener's credentials: workers that open, read and close small files in a few microseconds
// each, all in one shared table under one shared set of credentials, spend most of their time
// waiting for each other in the kernel. A worker with a table and credentials of its own waits
// for no one. A descriptor then means something only on the thread that opened it
// (FolderOpener keeps to that).
//
// TROVEX_READER=plain keeps every thread on the process's own table and credentials (the way
// any kernel or sandbox that refuses the private ones runs too); TROVEX_READER=refused acts as
// such a refusal would, for the tests of that path.
//
// Threads: any; each call acts on the calling thread alone.

namespace trovex::walk {

enum class ReaderMode {
    kPrivate,  // each worker takes a table and credentials of its own
    kPlain,    // every thread shares the process's
    kRefused,  // as kPrivate, with the kernel taken to refuse the private table
};

// The mode TROVEX_READER asks for, kPrivate when it is unset or unknown. Looked up at each call.
ReaderMode reader_mode_from_environment();

// Gives the calling thread a descriptor table of its own (a copy of the process's) and
// credentials of its own, as `mode` asks. True when the thread now has its own table; false
// leaves it on the shared one, which is as correct, only slower.
bool take_private_files(ReaderMode mode);

}  // namespace trovex::walk
