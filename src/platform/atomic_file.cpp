#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool BeginAtomicFile(AtomicFile* out, const char* path)
{
    *out = AtomicFile{};
    size_t len = strlen(path);
    static const char suffix[] = ".tmp-XXXXXX";
    if (len + 1 > sizeof out->finalPath || len + sizeof suffix > sizeof out->tempPath) return false;
    memcpy(out->finalPath, path, len + 1);
    memcpy(out->tempPath, path, len);
    memcpy(out->tempPath + len, suffix, sizeof suffix);
    int fd = mkstemp(out->tempPath);
    if (fd < 0) return false;
    // Keep the old file's permissions; a new file gets the usual ones for user data.
    struct stat st;
    mode_t mode = stat(path, &st) == 0 ? (st.st_mode & 07777) : 0644;
    fchmod(fd, mode);
    out->file = fdopen(fd, "w");
    if (!out->file) {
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
    bool ok = fflush(f) == 0 && !ferror(f);
    ok = ok && fsync(fileno(f)) == 0;
    ok = (fclose(f) == 0) && ok;
    ok = ok && rename(atomic->tempPath, atomic->finalPath) == 0;
    if (!ok) {
        unlink(atomic->tempPath);
        return false;
    }
    SyncFolderOf(atomic->finalPath);
    return true;
}
