// Replacing a file so that a crash or a full disk never leaves it half written: the new
// contents go to a temporary file in the same folder, which is flushed to disk and then
// renamed over the old one; the folder is flushed last. Until the rename the old file
// is untouched.
#pragma once

#include <cstdio>

struct AtomicFile {
    FILE* file = nullptr;     // write the new contents here
    char tempPath[4096] = {};
    char finalPath[4096] = {};
};

// Opens the temporary file beside path ("<path>.tmp-XXXXXX"), locked for as long as it is
// open. False when it cannot be made.
bool BeginAtomicFile(AtomicFile* out, const char* path);
// Checks every write, flushes, closes and renames. On any failure the temporary file is
// removed, the old file stays as it was, and the result is false.
bool CommitAtomicFile(AtomicFile* atomic);
// Drops the new contents.
void AbandonAtomicFile(AtomicFile* atomic);
// Deletes the temporary files of path that a writer killed before its commit left behind
// (its lock went with it); a temporary still being written, and every other file in the
// folder, stay. Returns how many were deleted.
int RemoveStaleAtomicFiles(const char* path);
