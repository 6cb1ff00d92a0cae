// The setup engine when an allocation fails: what a failure inside a lookup or an open leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "ActionTestFiles.h"
#include "PackageArchive.h"
#include "SetupExceptions.h"
#include "SetupScript.h"

using namespace actiontest;

namespace {

// The allocations still allowed before one fails; negative: none fails. Only the test's thread
// allocates while it is set.
long allocationsLeft = -1;
int failuresMade = 0;

} // namespace

// This program's allocations. A planned failure is a failure of the memory itself: the
// new-handler is called as the library's operator new calls it, and bad_alloc thrown without one.
void* operator new(std::size_t size)
{
    for (;;) {
        bool fail = allocationsLeft == 0;
        if (allocationsLeft >= 0)
            --allocationsLeft;
        void* block = fail ? nullptr : std::malloc(size == 0 ? 1 : size);
        if (block != nullptr)
            return block;
        failuresMade += fail ? 1 : 0;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

// The nothrow forms never fail here: code that asks for them has a way of its own without the
// memory, and a failure there would be no failure of the code under test.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

// setup.exe's own new-handler.
void outOfMemory()
{
    throw WinException("Out of memory");
}

class AllocationFailure : public ::testing::Test {
protected:
    void TearDown() override
    {
        allocationsLeft = -1;
        std::set_new_handler(nullptr);
    }
};

// Each allocation of a first lookup fails in turn: the scan's and the index's insertion among
// them. After every failure the same and other lookups must answer; a lock left held by the
// failed insertion would make them wait for ever (the test's timeout ends that).
TEST_F(AllocationFailure, ScriptLookupsAnswerAfterOneFailed)
{
    const std::string text = "[Records]\r\nfirst\r\nsecond\r\n[Other]\r\nthird\r\n";
    failuresMade = 0;
    bool answered = false;
    for (long allowed = 0; !answered && allowed < 100; ++allowed) {
        SCOPED_TRACE(allowed);
        SetupScript script = SetupScript::fromText(text);
        allocationsLeft = allowed;
        try {
            answered = script.lineCount("Records") == 2;
        } catch (const std::bad_alloc&) {
        }
        allocationsLeft = -1;
        EXPECT_EQ(script.lineCount("Records"), 2u);
        EXPECT_EQ(script.lineCount("Other"), 1u);
        std::string line;
        EXPECT_TRUE(script.getLine("Records", 1, line));
        EXPECT_EQ(line, "second");
    }
    EXPECT_TRUE(answered);
    // The lines' list and the index's entry at least.
    EXPECT_GE(failuresMade, 2);
}

// Under setup.exe's new-handler: memory that runs out while the package's name index is built
// leaves a package that is open without the index, and whose entries are still found and
// extracted. Each allocation of the open fails in turn.
TEST_F(AllocationFailure, PackageOpensWithoutItsIndexWhenMemoryRunsOutThere)
{
    std::set_new_handler(outOfMemory);
    const std::string folder = freshFolder("allocation");
    int openedAfterFailure = 0;
    bool whole = false;
    for (long allowed = 0; !whole && allowed < 10000; ++allowed) {
        SCOPED_TRACE(allowed);
        PackageArchive archive;
        failuresMade = 0;
        allocationsLeft = allowed;
        bool opened = false;
        try {
            opened = archive.open(dataPath("python.zip"));
        } catch (const WinException&) {
            // Memory ran out before the index: the open fails as a whole.
        }
        allocationsLeft = -1;
        whole = failuresMade == 0;
        if (!opened) {
            EXPECT_EQ(failuresMade, 1);
            continue;
        }
        openedAfterFailure += whole ? 0 : 1;
        const std::string target = folder + "\\readme.txt";
        DeleteFileA(target.c_str());
        ASSERT_TRUE(archive.extractTo("readme.txt", target));
        EXPECT_EQ(readFile(target), readFile(dataPath("src\\readme.txt")));
        EXPECT_FALSE(archive.locate("absent.txt"));
    }
    EXPECT_TRUE(whole);
    EXPECT_GT(openedAfterFailure, 0);
}

} // namespace
