#include "player/electric.hpp"

void Electric::SetLighting() {}
void Electric::RayHit(engine::Collider&) {}
void Electric::CalculatePoints() {}
void Electric::CreateParticle() {}
void Electric::on_create() {}
void Electric::on_enable() { isCanTrigger = true; }
void Electric::on_update() {}
void Electric::visit_refs(engine::RefVisitor& v) {
  v.all(lRend, transformPointA, transformPointB, hitParticle, glowHit, go);
}
