#pragma once
// The object tags the game gives and looks for.
namespace Ravelio::Main::Tags {

inline constexpr const char* kPlayer = "Player";          ///< the hand's volume, the movement character
inline constexpr const char* kMainCamera = "MainCamera";  ///< the camera the scene is seen through
inline constexpr const char* kUntagged = "Untagged";      ///< no tag
inline constexpr const char* kFinish = "Finish";          ///< the finish line's volume
inline constexpr const char* kFinishCapsule = "FinishCapsule";
inline constexpr const char* kHandEvolve = "HandEvolve";  ///< a hand-evolve gate's volume
inline constexpr const char* kMoney = "Money";            ///< a money pick-up
inline constexpr const char* kMultiplier = "Multiplier";  ///< a multiplier gate's hit volume
inline constexpr const char* kObstacle = "Obstacle";      ///< an obstacle's moving part
inline constexpr const char* kStone = "Stone";            ///< a stone stack's hit volume

}  // namespace Ravelio::Main::Tags
