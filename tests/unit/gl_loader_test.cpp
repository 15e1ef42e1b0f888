// The entry-point loader against fake lookups: which source answers, how often
// each is asked, and what the process-wide guard remembers.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gl/gl_api.h"
#include "gl/gl_loader.h"

namespace {

// The fakes are plain functions (GLLookup holds function pointers), so their
// script and their record live here and are reset by the fixture.
struct FakeDriver {
    // With both sets empty, as after a reset, the context resolves every name and the system side
    // stays idle.
    std::set<std::string> contextMissing;  // context lookup answers contextAnswer for these
    void* contextAnswer = nullptr;
    std::set<std::string> systemMissing;   // system library answers systemAnswer for these
    void* systemAnswer = nullptr;
    bool libraryOpens = true;

    // Names are kept in call order with duplicates, so a test can compare the whole sequence and
    // not only which names were asked.
    std::vector<std::string> contextCalls;
    std::vector<std::string> systemCalls;
    // Runs index for index with systemCalls: the library argument each symbol lookup was given.
    std::vector<void*> systemHandles;
    // Counts attempts, not successes, because the fake increments it before it looks at
    // libraryOpens.
    int opens = 0;
};

FakeDriver g_fake;

// One stable, distinct address per source and name, so a test can tell where a
// table entry came from.
void* AddressFrom(const char* source, const std::string& name) {
    // A std::set never moves its elements, so an address stays valid while others are inserted,
    // and inserting the same pair again yields the element already there. The set lives outside
    // g_fake, so resetting the fake in mid-test leaves earlier addresses comparable.
    static std::set<std::string> storage;
    // The const_cast only serves the void* return type; the tests compare these addresses and
    // never write through or call them.
    return const_cast<std::string*>(&*storage.insert(std::string(source) + ":" + name).first);
}

// Only its address matters: a non-null handle that the symbol lookup can be checked against.
char g_libraryHandle;

void* FakeContextLookup(const char* name) {
    // Recorded before the answer is chosen, so names that turn out missing count as asked too.
    g_fake.contextCalls.emplace_back(name);
    if (g_fake.contextMissing.count(name)) return g_fake.contextAnswer;
    return AddressFrom("context", name);
}

void* FakeOpenSystemLibrary() {
    ++g_fake.opens;
    return g_fake.libraryOpens ? &g_libraryHandle : nullptr;
}

void* FakeSystemSymbol(void* library, const char* name) {
    g_fake.systemCalls.emplace_back(name);
    g_fake.systemHandles.push_back(library);
    if (g_fake.systemMissing.count(name)) return g_fake.systemAnswer;
    return AddressFrom("system", name);
}

// Static storage keeps the address that the fixture hands to the loader valid from SetUp to
// TearDown.
const fx::GLLookup kFakeLookup{FakeContextLookup, FakeOpenSystemLibrary, FakeSystemSymbol};

// The lookup order: grouped by use, the groups in a fixed order.
const std::vector<std::string> kExpectedOrder = {
    "glActiveTexture", "glBlendEquation", "glBlendEquationSeparate", "glBlendFuncSeparate",
    "glBlendColor",
    "glTexImage3D", "glTexSubImage3D",
    "glGenBuffers", "glDeleteBuffers", "glBindBuffer", "glBufferData", "glBufferSubData",
    "glMapBufferRange", "glUnmapBuffer",
    "glCreateShader", "glShaderSource", "glCompileShader", "glGetShaderiv", "glGetShaderInfoLog",
    "glDeleteShader", "glCreateProgram", "glAttachShader", "glDetachShader", "glLinkProgram",
    "glGetProgramiv", "glGetProgramInfoLog", "glDeleteProgram", "glUseProgram",
    "glGetUniformLocation", "glGetAttribLocation", "glBindAttribLocation",
    "glBindFragDataLocation",
    "glUniform1f", "glUniform2f", "glUniform3f", "glUniform4f", "glUniform1i", "glUniform2i",
    "glUniform1fv", "glUniform2fv", "glUniform3fv", "glUniform4fv", "glUniform1iv",
    "glUniformMatrix3fv", "glUniformMatrix4fv",
    "glGenVertexArrays", "glDeleteVertexArrays", "glBindVertexArray",
    "glEnableVertexAttribArray", "glDisableVertexAttribArray", "glVertexAttribPointer",
    "glVertexAttribDivisor", "glDrawArraysInstanced", "glDrawElementsInstanced",
    "glGenFramebuffers", "glDeleteFramebuffers", "glBindFramebuffer", "glFramebufferTexture2D",
    "glFramebufferTextureLayer", "glCheckFramebufferStatus", "glBlitFramebuffer",
    "glDrawBuffers", "glGenerateMipmap", "glClearBufferfv",
    "glFenceSync", "glClientWaitSync", "glDeleteSync", "glGetStringi",
};

// A template because the entry points have different function pointer types. Casting a function
// pointer to void* is only conditionally supported in C++, but looking up GL functions by name
// depends on the same conversion.
template <typename Fn>
void* AsAddress(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

class GLLoader : public ::testing::Test {
protected:
    void SetUp() override {
        // The loader's state belongs to the process, so it has to be reset for each test: after a
        // successful load, a further load asks nothing and the record would stay empty.
        g_fake = FakeDriver{};
        fx::SetGLLookupForTesting(&kFakeLookup);
        fx::ResetGLLoaderForTesting();
    }
    // Table entries filled by the fakes point at strings, not at functions, so neither the fakes
    // nor the loaded state may outlast the test.
    void TearDown() override {
        fx::SetGLLookupForTesting(nullptr);
        fx::ResetGLLoaderForTesting();
    }

    // A name that falls back counts twice, once per source: a full load with one fallback makes 68
    // + 1 = 69.
    static std::size_t Lookups() { return g_fake.contextCalls.size() + g_fake.systemCalls.size(); }
};

TEST_F(GLLoader, LooksUpEveryEntryPointOnceInTheFixedOrder) {
    EXPECT_EQ(fx::GLEntryPointCount(), 68);
    // The status is -1 before any load, 0 after a complete one and 1 after one with a missing
    // entry.
    EXPECT_EQ(fx::GLLoadStatus(), -1);

    EXPECT_EQ(fx::LoadGLFunctions(), 0);

    EXPECT_EQ(fx::GLLoadStatus(), 0);
    // Comparing whole vectors checks names, order and count together; a name asked twice would
    // fail here.
    EXPECT_EQ(g_fake.contextCalls, kExpectedOrder);
    EXPECT_TRUE(g_fake.systemCalls.empty());
    EXPECT_EQ(g_fake.opens, 0) << "real context addresses need no system library";
    // Samples from the start, middle and end of the list would show table slots shifted against
    // their names.
    EXPECT_EQ(AsAddress(fx::gl::glActiveTexture), AddressFrom("context", "glActiveTexture"));
    EXPECT_EQ(AsAddress(fx::gl::glUniform3f), AddressFrom("context", "glUniform3f"));
    EXPECT_EQ(AsAddress(fx::gl::glGetStringi), AddressFrom("context", "glGetStringi"));
}

// A missing entry point fails the load wherever it stands in the list, even
// one that nothing calls, and does not stop the lookups after it.
class GLLoaderMissingEntry : public GLLoader, public ::testing::WithParamInterface<const char*> {};

TEST_P(GLLoaderMissingEntry, FailsTheLoadAndTheGuardForGood) {
    const std::string missing = GetParam();
    // The name has to be missing from both sources, or the system library would supply it and the
    // load would succeed.
    g_fake.contextMissing = {missing};
    g_fake.systemMissing = {missing};

    EXPECT_FALSE(fx::EnsureGLFunctions());
    EXPECT_EQ(fx::GLLoadStatus(), 1);
    EXPECT_EQ(g_fake.contextCalls, kExpectedOrder);
    // Only the name the context could not resolve reaches the system library.
    EXPECT_EQ(g_fake.systemCalls, std::vector<std::string>{missing});
    // Each line compares two booleans. With glFenceSync missing, its own line expects true on both
    // sides and the other two expect false, so the failed load still fills the entries it could
    // find.
    EXPECT_EQ(AsAddress(fx::gl::glActiveTexture) == nullptr, missing == "glActiveTexture");
    EXPECT_EQ(AsAddress(fx::gl::glFenceSync) == nullptr, missing == "glFenceSync");
    EXPECT_EQ(AsAddress(fx::gl::glGetStringi) == nullptr, missing == "glGetStringi");

    // Even a driver that would now answer is not asked again.
    g_fake.contextMissing.clear();
    // This is 69 here. Clearing contextMissing leaves the call records alone, so a single further
    // lookup would raise the count.
    const std::size_t before = Lookups();
    EXPECT_FALSE(fx::EnsureGLFunctions());
    EXPECT_EQ(Lookups(), before);
}

// A missing first entry catches a status that later lookups overwrite: 67 successes follow
// glActiveTexture.
INSTANTIATE_TEST_SUITE_P(FirstNoCallerAndLast, GLLoaderMissingEntry,
                         ::testing::Values("glActiveTexture", "glFenceSync", "glGetStringi"));

// A direct load retries after a failure, unlike the guard, which keeps its first answer.
TEST_F(GLLoader, LoadAfterAFailedLoadLooksEverythingUpAgain) {
    g_fake.contextMissing = {"glBlendColor"};
    g_fake.systemMissing = {"glBlendColor"};
    EXPECT_EQ(fx::LoadGLFunctions(), 1);

    // This empties the record as well, so the 68 calls counted below belong to the second load
    // alone.
    g_fake = FakeDriver{};
    EXPECT_EQ(fx::LoadGLFunctions(), 0);
    EXPECT_EQ(fx::GLLoadStatus(), 0);
    EXPECT_EQ(g_fake.contextCalls.size(), kExpectedOrder.size());
    EXPECT_EQ(AsAddress(fx::gl::glBlendColor), AddressFrom("context", "glBlendColor"));
}

TEST_F(GLLoader, LoadAfterSuccessLooksNothingUpAndKeepsTheTable) {
    ASSERT_EQ(fx::LoadGLFunctions(), 0);
    g_fake = FakeDriver{};
    // Asked again, this name would fall back and its entry would change to the system address.
    g_fake.contextMissing = {"glUseProgram"};  // would change the entry if it were asked

    EXPECT_EQ(fx::LoadGLFunctions(), 0);
    EXPECT_EQ(Lookups(), 0u);
    EXPECT_EQ(AsAddress(fx::gl::glUseProgram), AddressFrom("context", "glUseProgram"));
}

TEST_F(GLLoader, GuardLoadsOnceAndThenAnswersFromMemory) {
    EXPECT_TRUE(fx::EnsureGLFunctions());
    EXPECT_EQ(Lookups(), kExpectedOrder.size());

    EXPECT_TRUE(fx::EnsureGLFunctions());
    // The record accumulates, so an unchanged total means the second call asked nothing.
    EXPECT_EQ(Lookups(), kExpectedOrder.size());
}

// Drivers answer these instead of null for names they do not resolve.
class GLLoaderUnusableAnswer : public GLLoader,
                               public ::testing::WithParamInterface<std::intptr_t> {};

TEST_P(GLLoaderUnusableAnswer, FallsBackToTheSystemLibrary) {
    g_fake.contextMissing = {"glBlendColor"};
    g_fake.contextAnswer = reinterpret_cast<void*>(GetParam());

    // The single lookup comes before the full load because the exact comparisons of systemCalls
    // and systemHandles below would fail once the load had added its own fallback.
    EXPECT_EQ(fx::GetGLProcAddress("glBlendColor"), AddressFrom("system", "glBlendColor"));
    EXPECT_EQ(g_fake.systemCalls, std::vector<std::string>{"glBlendColor"});
    EXPECT_EQ(g_fake.systemHandles, std::vector<void*>{&g_libraryHandle});

    EXPECT_EQ(fx::LoadGLFunctions(), 0);
    EXPECT_EQ(AsAddress(fx::gl::glBlendColor), AddressFrom("system", "glBlendColor"));
    // The fallback is decided per name: a neighbouring entry still comes from the context.
    EXPECT_EQ(AsAddress(fx::gl::glBlendEquation), AddressFrom("context", "glBlendEquation"));
}

// The value -1 becomes a pointer with all bits set, and 0 becomes null.
INSTANTIATE_TEST_SUITE_P(NullSmallIntegersAndAllBits, GLLoaderUnusableAnswer,
                         ::testing::Values(0, 1, 2, 3, -1));

TEST_F(GLLoader, SmallNonSentinelContextAnswerIsTakenAsAnAddress) {
    g_fake.contextMissing = {"glBlendColor"};
    // Four is the first value past the rejected 0 to 3. The pointer is only compared, never
    // followed.
    g_fake.contextAnswer = reinterpret_cast<void*>(std::intptr_t{4});

    EXPECT_EQ(fx::GetGLProcAddress("glBlendColor"), g_fake.contextAnswer);
    EXPECT_EQ(g_fake.opens, 0);
}

TEST_F(GLLoader, SystemAnswerIsReturnedUnchecked) {
    // The sentinels are only tested on the context's answer.
    g_fake.contextMissing = {"glBlendColor"};
    g_fake.systemMissing = {"glBlendColor"};
    // From the context a 1 would be rejected; from the system library it comes straight back.
    g_fake.systemAnswer = reinterpret_cast<void*>(std::intptr_t{1});
    EXPECT_EQ(fx::GetGLProcAddress("glBlendColor"), g_fake.systemAnswer);

    g_fake.systemAnswer = nullptr;
    EXPECT_EQ(fx::GetGLProcAddress("glBlendColor"), nullptr);
    // Each call asks the system library again, so symbol answers are not cached, while the opened
    // library is kept.
    EXPECT_EQ(g_fake.systemCalls.size(), 2u);
    EXPECT_EQ(g_fake.opens, 1);
}

TEST_F(GLLoader, SystemLibraryIsOpenedOnceHoweverManyLookupsFallBack) {
    // Every context answer is now null, so all 68 names fall back.
    g_fake.contextMissing.insert(kExpectedOrder.begin(), kExpectedOrder.end());

    EXPECT_EQ(fx::GLLoadStatus(), -1);
    EXPECT_EQ(fx::LoadGLFunctions(), 0);
    EXPECT_EQ(g_fake.opens, 1);
    EXPECT_EQ(g_fake.systemCalls, kExpectedOrder);
    EXPECT_EQ(AsAddress(fx::gl::glGetStringi), AddressFrom("system", "glGetStringi"));
}

TEST_F(GLLoader, SystemLibraryThatFailsToOpenIsNotRetried) {
    g_fake.contextMissing.insert(kExpectedOrder.begin(), kExpectedOrder.end());
    g_fake.libraryOpens = false;

    EXPECT_EQ(fx::LoadGLFunctions(), 1);
    EXPECT_EQ(fx::LoadGLFunctions(), 1);
    EXPECT_EQ(fx::GetGLProcAddress("glActiveTexture"), nullptr);

    // Two loads of 68 names and one single lookup make 137 fallbacks, yet only one attempt to
    // open: the failure itself is remembered, even though a failed load is repeated in full.
    EXPECT_EQ(g_fake.opens, 1);
    EXPECT_TRUE(g_fake.systemCalls.empty()) << "no symbol lookup without a library";
    EXPECT_EQ(AsAddress(fx::gl::glActiveTexture), nullptr);
}

}  // namespace
