#include "series/fingerprint.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

TEST(Fingerprint, TheFixedBattleHashesAlikeEveryTimeAndTheBuildIsNamed) {
    const EngineIdentity engine = engine_identity();
    EXPECT_EQ(engine.fingerprint.size(), 16u);
    EXPECT_EQ(engine.fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(engine.fingerprint, std::string(16, '0'));
    EXPECT_EQ(engine_identity().fingerprint, engine.fingerprint);
    EXPECT_EQ(engine.build.rfind("Varkonix 2.00, ", 0), 0u) << engine.build;
    EXPECT_NE(engine.build.find("glibc 2."), std::string::npos) << engine.build;
}

}  // namespace
}  // namespace vx
