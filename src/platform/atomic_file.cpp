/*
 * Carries one replacement of a file from BeginAtomicFile through the caller's writes to either
 * CommitAtomicFile or AbandonAtomicFile. Both enders clear the stream pointer, so a second ending
 * finds nothing to do. The flock on the open descriptor is the signal shared with
 * RemoveStaleAtomicFiles, which deletes only those temporaries whose lock it can take.
 */
#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// sizeof counts the closing zero, so this is 12 bytes: 5 for ".tmp-", 6 X's and the terminator.
static const char TempSuffix[] = ".tmp-XXXXXX";

// Makes and locks a new temporary file. The lock tells a live writer's file from one a
// killed writer left; one removed by a cleaner between its making and its locking is
// given up for another.
static int MakeLockedTemp(char* tempPath, size_t pathLength)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // mkstemp overwrites the X's, so each attempt needs the pattern restored.
        memcpy(tempPath + pathLength, TempSuffix, sizeof TempSuffix);
        int fd = mkstemp(tempPath);
        if (fd < 0) return -1;
        struct stat st;
        // LOCK_NB gives up at once when a cleaner holds the lock. A link count of 0 means the name
        // is already gone and a later rename would fail.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);
    }
    return -1;
}

bool BeginAtomicFile(AtomicFile* out, const char* path)
{
    *out = AtomicFile{};
    size_t len = strlen(path);
    // The second test is the tighter one: with 4096-byte buffers the path may have at most 4084
    // characters.
    if (len + 1 > sizeof out->finalPath || len + sizeof TempSuffix > sizeof out->tempPath) return false;
    memcpy(out->finalPath, path, len + 1);
    memcpy(out->tempPath, path, len);
    int fd = MakeLockedTemp(out->tempPath, len);
    if (fd < 0) return false;
    // Keep the old file's permissions; a new file gets the usual ones for user data.
    struct stat st;
    // mkstemp creates the file readable by its owner only, so the mode has to be set either way.
    mode_t mode = stat(path, &st) == 0 ? (st.st_mode & 07777) : 0644;
    fchmod(fd, mode);
    out->file = fdopen(fd, "w");
    if (!out->file) {
        // A failed fdopen leaves the descriptor with us.
        close(fd);
        unlink(out->tempPath);
        return false;
    }
    return true;
}

void AbandonAtomicFile(AtomicFile* atomic)
{
    if (atomic->file) {
        fclose(atomic->file);
        atomic->file = nullptr;
        unlink(atomic->tempPath);
    }
}

// mkstemp replaces the X's by letters and digits.
static bool IsTempNameOf(const char* entry, const char* base, size_t baseLength)
{
    const size_t xs = sizeof TempSuffix - 1 - 5;  // the six X's after ".tmp-"
    if (strncmp(entry, base, baseLength) != 0) return false;
    const char* rest = entry + baseLength;
    if (strncmp(rest, TempSuffix, 5) != 0) return false;
    rest += 5;
    size_t n = 0;
    for (; rest[n]; ++n)
        if (n >= xs || !((rest[n] >= '0' && rest[n] <= '9') || (rest[n] >= 'A' && rest[n] <= 'Z') ||
                         (rest[n] >= 'a' && rest[n] <= 'z')))
            return false;
    // Shorter endings fail here, longer ones in the loop: for "a.dat", "a.dat.tmp-x1Y2z3" matches
    // and "a.dat.tmp-x1" does not.
    return n == xs;
}

int RemoveStaleAtomicFiles(const char* path)
{
    char folder[4096];
    size_t len = strlen(path);
    if (len + 1 > sizeof folder) return 0;
    memcpy(folder, path, len + 1);
    char* slash = strrchr(folder, '/');
    const char* base = slash ? slash + 1 : folder;
    if (!*base) return 0;
    if (slash == folder) folder[1] = 0;
    else if (slash) *slash = 0;
    char baseName[256];
    size_t baseLength = strlen(base);
    if (baseLength + 1 > sizeof baseName) return 0;
    memcpy(baseName, base, baseLength + 1);
    int dirFd = open(slash ? folder : ".", O_RDONLY | O_DIRECTORY);
    if (dirFd < 0) return 0;
    // On success the stream owns dirFd and closedir closes it; until then openat and unlinkat can
    // go on using it.
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return 0;
    }
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        if (!IsTempNameOf(entry->d_name, baseName, baseLength)) continue;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO of that name from
        // hanging the open.
        int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        // Only a plain file that no live writer holds locked.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        close(fd);
    }
    closedir(dir);
    return removed;
}

// The rename changes the folder's entry, which syncing the file itself does not cover. Failure is
// ignored, since the new file is already in place.
static void SyncFolderOf(const char* path)
{
    char folder[4096];
    strcpy(folder, path);
    char* slash = strrchr(folder, '/');
    if (slash == folder)
        folder[1] = 0;
    else if (slash)
        *slash = 0;
    else
        strcpy(folder, ".");
    int fd = open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool CommitAtomicFile(AtomicFile* atomic)
{
    FILE* f = atomic->file;
    if (!f) return false;
    atomic->file = nullptr;
    // ferror also reports an earlier failed write that this last flush would not show.
    bool ok = fflush(f) == 0 && !ferror(f);
    ok = ok && fsync(fileno(f)) == 0;
    // fclose stands on the left so that it runs even after a failure.
    ok = (fclose(f) == 0) && ok;
    ok = ok && rename(atomic->tempPath, atomic->finalPath) == 0;
    if (!ok) {
        unlink(atomic->tempPath);
        return false;
    }
    SyncFolderOf(atomic->finalPath);
    return true;
}
