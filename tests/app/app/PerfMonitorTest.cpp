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

TEST(PerfMonitor, ALateTickIsAStallOnlyBetweenAHundredMillisecondsAndAMinute) {
    EXPECT_FALSE(PerfProbes::IsStall(80));
    EXPECT_FALSE(PerfProbes::IsStall(100));
    EXPECT_TRUE(PerfProbes::IsStall(150));
    EXPECT_FALSE(PerfProbes::IsStall(60000));
}
