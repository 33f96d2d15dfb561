/*
 * Checks that an atomic write shows its new contents at the path after the commit, and that
 * abandoning it leaves the old file and nothing else in the folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/atomic_file.h"
#include "support/test_support.h"

TEST(AtomicFile, CommitReplacesAndAbandonKeepsTheOldFile)
{
    TempDir dir;
    std::string path = dir.File("Settings.xml");
    WriteTextFile(path, "old");
    // Set apart from a usual default, so the later mode check shows that the commit keeps the old
    // file's permissions.
    chmod(path.c_str(), 0640);

    AtomicFile f;
    ASSERT_TRUE(BeginAtomicFile(&f, path.c_str()));
    fputs("new contents", f.file);
    EXPECT_EQ(ReadTextFile(path), "old");  // untouched until the commit
    ASSERT_TRUE(CommitAtomicFile(&f));
    EXPECT_EQ(ReadTextFile(path), "new contents");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_TRUE(BeginAtomicFile(&f, path.c_str()));
    fputs("dropped", f.file);
    AbandonAtomicFile(&f);
    EXPECT_EQ(ReadTextFile(path), "new contents");
    EXPECT_EQ(CountFiles(dir.path), 1);  // no temporary file left behind

    EXPECT_FALSE(BeginAtomicFile(&f, dir.File("missing/Settings.xml").c_str()));
}
