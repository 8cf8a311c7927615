#include "app/app/PerfMonitor.h"

#include <gtest/gtest.h>

using namespace ondel::app;

TEST(PerfMonitor, SoftwareRenderingFollowsTheEnvironmentBeforeTheSetting) {
    struct Case { const char* software; const char* render; bool expected; };
    const Case cases[] = {{"1", "", true}, {"", "SOFTWARE", true}, {"", "1", false}, {"true", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.software) + "/" + c.render);
        qputenv("ONDEL_SOFTWARE_RENDERING", c.software);
        qputenv("ONDEL_RENDER", c.render);
        EXPECT_EQ(PerfMonitor::SoftwareRenderingRequested(), c.expected);
    }
    qputenv("ONDEL_SOFTWARE_RENDERING", "1");
    EXPECT_EQ(PerfMonitor::DescribeRenderer(), "Software (CPU)");
    qunsetenv("ONDEL_SOFTWARE_RENDERING");
    qunsetenv("ONDEL_RENDER");
}

TEST(PerfMonitor, AGpuThatIsTheCpuOrNoGpuCountsAsSoftware) {
    struct Case { const char* renderer; bool software; };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Microsoft Basic Render Driver", true},
        {"", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (Mesa)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PerfMonitor::IsSoftwareGpu(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

// The facts read without a context decide software only where OpenGL could draw on nothing but the CPU; a
// context is asked only where Qt would draw with OpenGL and a GPU could serve it.
TEST(PerfMonitor, TheRendererIsDecidedFromTheFactsOnlyWhereTheyTell) {
    using Verdict = PerfMonitor::RendererVerdict;
    struct Case { bool qtOpenGl; bool device; bool direct; Verdict expected; };
    const Case cases[] = {
        {true, true, true, Verdict::AskOpenGl},
        {true, false, false, Verdict::Software},   // no GPU device: Mesa draws on the CPU
        {true, true, false, Verdict::Software},    // an X server without direct rendering (Xvfb on a GPU machine)
        {false, false, false, Verdict::QtsChoice}, // Direct3D or Metal: an OpenGL probe tells nothing of them
        {false, true, true, Verdict::QtsChoice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.qtOpenGl << c.device << c.direct);
        EXPECT_EQ(PerfMonitor::Verdict({c.qtOpenGl, c.device, c.direct}), c.expected);
    }
}

TEST(PerfMonitor, ALateTickIsAStallOnlyBetweenAHundredMillisecondsAndAMinute) {
    EXPECT_FALSE(PerfProbes::IsStall(80));
    EXPECT_FALSE(PerfProbes::IsStall(100));
    EXPECT_TRUE(PerfProbes::IsStall(150));
    EXPECT_FALSE(PerfProbes::IsStall(60000));
}
