#pragma once
// The keys of the player's store, and the names of the weapon values that upgrades and gates change.
namespace Ravelio::Main::StoreKeys {

inline constexpr const char* kMoney = "Money";
inline constexpr const char* kLastLevel = "LastLevel";
inline constexpr const char* kTutorialFinished = "TutorialFinished";
inline constexpr const char* kHighScore = "HIGH_SCORE";                     ///< best finish row
inline constexpr const char* kHighScorePositionZ = "HIGH_SCORE.POSITIONZ";  ///< where its marker stands
/// The bought upgrades (a float each); "<name>_Level" holds an upgrade's level.
inline constexpr const char* kFireRate = "Fire Rate";
inline constexpr const char* kFireRange = "Fire Range";
inline constexpr const char* kLevelSuffix = "_Level";

}  // namespace Ravelio::Main::StoreKeys

namespace Ravelio::Main::GateValues {

/// What a multiplier gate changes on the hand (SetValues; exact case).
inline constexpr const char* kFireRate = "Fire RATE";
inline constexpr const char* kFireRange = "Fire RANGE";
inline constexpr const char* kMultiDamage = "MULTIDAMAGE";

}  // namespace Ravelio::Main::GateValues
