#include <cmath>
#include <cstdlib>

#include "credits/credits_scene.hpp"
#include "game/random.hpp"

ModelPoint* modelPoints = nullptr;
uint32_t pointCount = 0;
ModelPoint* flyInPoints = nullptr;

// Elements no operation writes keep these values for the whole process.
Matrix4 rotationAboutZ = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 16};
Matrix4 rotationAboutX = {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 16};
Matrix4 rotationAboutY = {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 16};
Matrix4 scaleMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 16};
Matrix4 rotation = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 16};

namespace {

constexpr float ModelScale = 2.5f;
constexpr float RandomAngleUnit = 0.003f;
constexpr float FlyInStep = 0.9f;
constexpr float CentreColumn = 115.0f;
constexpr float CentreRow = 50.0f;
constexpr float LeftDotColumn = 1.0f;
constexpr float RightDotColumn = 225.0f;
constexpr uint32_t FlyInStart = 1;
constexpr uint32_t ModelPhase = 60;
constexpr uint32_t NewRotationEvery = 64;
constexpr uint32_t ShowRestart = 2000;

float& At(Matrix4& matrix, int r, int c) { return matrix.m[4 * r + c]; }
float At(const Matrix4& matrix, int r, int c) { return matrix.m[4 * r + c]; }

// The combined turn: about x first, then y, then z.
void CombineRotation() {
  MultiplyMatrix(rotationAboutZ, rotationAboutY, &rotation);
  MultiplyMatrix(rotation, rotationAboutX, &rotation);
}

// Nearest integer, ties to even, as the unsigned place PlotPixel takes; a
// value with no such place (NaN, out of range) lands far outside.
uint32_t PixelPlace(float value) {
  const float rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f)) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(static_cast<int32_t>(rounded));
}

float Approach(float value, float target, float step) {
  if (value < target) {
    value += step;
    if (value > target) value = target;
  } else if (value > target) {
    value -= step;
    if (value < target) value = target;
  }
  return value;
}

}  // namespace

bool IsPointModelSize(uint64_t size) { return size % 4 == 0 && (size / 4) % 3 == 0; }

void* AllocateModelBlock(uint64_t size) {
  if (size >= SIZE_MAX) return nullptr;
  return std::calloc(static_cast<size_t>(size) + 1, 1);
}

void AdoptPointModel(void* block, uint64_t size) {
  std::free(modelPoints);
  modelPoints = static_cast<ModelPoint*>(block);
  pointCount = static_cast<uint32_t>(size / sizeof(ModelPoint));
}

void ReleasePointModel() {
  std::free(flyInPoints);
  flyInPoints = nullptr;
  std::free(modelPoints);
  modelPoints = nullptr;
  pointCount = 0;
}

void BuildRotation(float angle, int32_t axis) {
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
  const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
  switch (axis) {
    case AxisZ:
      At(rotationAboutZ, 0, 0) = c, At(rotationAboutZ, 0, 1) = s;
      At(rotationAboutZ, 1, 0) = -s, At(rotationAboutZ, 1, 1) = c;
      break;
    case AxisX:
      At(rotationAboutX, 1, 1) = c, At(rotationAboutX, 1, 2) = s;
      At(rotationAboutX, 2, 1) = -s, At(rotationAboutX, 2, 2) = c;
      break;
    case AxisY:
      At(rotationAboutY, 0, 0) = c, At(rotationAboutY, 0, 2) = -s;
      At(rotationAboutY, 2, 0) = s, At(rotationAboutY, 2, 2) = c;
      break;
    default: break;
  }
}

void MultiplyMatrix(const Matrix4& a, const Matrix4& b, Matrix4* out) {
  Matrix4 product;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      At(product, i, j) = At(a, i, 0) * At(b, 0, j) + At(a, i, 1) * At(b, 1, j) + At(a, i, 2) * At(b, 2, j) +
                          At(a, i, 3) * At(b, 3, j);
    }
  }
  product.count = b.count;
  *out = product;
}

void TransformPoints(ModelPoint* points, uint32_t count, const Matrix4& matrix) {
  const float* m = matrix.m;
  for (uint32_t i = 0; i < count; ++i) {
    const ModelPoint p = points[i];
    points[i] = {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                 m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
  }
}

void ScalePoints(ModelPoint* points, uint32_t count, float sx, float sy, float sz) {
  At(scaleMatrix, 0, 0) = sx;
  At(scaleMatrix, 1, 1) = sy;
  At(scaleMatrix, 2, 2) = sz;
  TransformPoints(points, count, scaleMatrix);
}

void ApproachPoints(const ModelPoint* targets, ModelPoint* values, uint32_t count, float stepX, float stepY,
                    float stepZ) {
  for (uint32_t i = 0; i < count; ++i) {
    values[i] = {Approach(values[i].x, targets[i].x, stepX), Approach(values[i].y, targets[i].y, stepY),
                 Approach(values[i].z, targets[i].z, stepZ)};
  }
}

void PlotPoints(const ModelPoint* points, uint32_t count, float centreX, float centreY, uint8_t colour,
                uint8_t* layer) {
  for (uint32_t i = 0; i < count; ++i) {
    PlotPixel(PixelPlace(points[i].x + centreX), PixelPlace(points[i].y + centreY), colour, layer, 2);
  }
}

void PrepareModel() {
  BuildRotation(-0.007f, AxisZ);
  BuildRotation(0.008f, AxisX);
  BuildRotation(0.008f, AxisY);
  ScalePoints(modelPoints, pointCount, ModelScale, ModelScale, ModelScale);
  CombineRotation();
}

void StepModel() {
  if (showCounter == 0) return;
  if (showCounter == FlyInStart) {
    if (flyInPoints == nullptr) {
      flyInPoints = static_cast<ModelPoint*>(std::calloc(pointCount == 0 ? 1 : pointCount, sizeof(ModelPoint)));
      if (flyInPoints == nullptr) return;  // no fly-in; the model still comes at 60
    }
    // The first half starts on the left dot, the rest (the odd one too) on the right.
    const uint32_t half = pointCount / 2;
    for (uint32_t i = 0; i < pointCount; ++i) {
      flyInPoints[i] = i < half ? ModelPoint{LeftDotColumn - CentreColumn, static_cast<float>(leftDotRow) - CentreRow, 0.0f}
                                : ModelPoint{RightDotColumn - CentreColumn, static_cast<float>(rightDotRow) - CentreRow, 0.0f};
    }
    return;
  }
  if (showCounter < ModelPhase) {
    if (flyInPoints != nullptr) {
      ApproachPoints(modelPoints, flyInPoints, pointCount, FlyInStep, FlyInStep, FlyInStep);
      PlotPoints(flyInPoints, pointCount, CentreColumn, CentreRow, PointColour, ModelLayer);
    }
    StepRotation();
    return;
  }
  if (showCounter == ModelPhase && flyInPoints != nullptr) {
    std::free(flyInPoints);
    flyInPoints = nullptr;
  }
  PlotPoints(modelPoints, pointCount, CentreColumn, CentreRow, PointColour, ModelLayer);
  StepRotation();
}

void StepRotation() {
  TransformPoints(modelPoints, pointCount, rotation);
  if (showCounter % NewRotationEvery == 0) {
    const float ax = static_cast<float>(NextRandom(10)) * RandomAngleUnit;
    const float ay = static_cast<float>(NextRandom(10)) * RandomAngleUnit;
    const float az = static_cast<float>(NextRandom(10)) * RandomAngleUnit;
    BuildRotation(ax, AxisX);
    BuildRotation(ay, AxisY);
    BuildRotation(az, AxisZ);
    CombineRotation();
  }
  if (showCounter == ShowRestart) showCounter = 61;
}
