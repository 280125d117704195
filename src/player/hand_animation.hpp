#pragma once
// The shooting requests of a hand model's animator. A request drops the opposite trigger that may
// still be pending (set while the model was hidden, or while it already was in the requested state),
// so a model always ends in the state last asked for, whether or not it was active meanwhile.
#include "platform/animation.hpp"

namespace Ravelio::PlayerController {

inline constexpr const char* kFireSpeed = "fireSpeed";
inline constexpr const char* kIsIdle = "isIdle";
inline constexpr const char* kIsShoot = "isShoot";
inline constexpr const char* kIsRotate = "isRotate";

/// Sets "isShoot" and drops a pending "isIdle".
void RequestShoot(engine::Animator& animator);
/// Sets "isIdle" and drops a pending "isShoot".
void RequestIdle(engine::Animator& animator);

}  // namespace Ravelio::PlayerController
