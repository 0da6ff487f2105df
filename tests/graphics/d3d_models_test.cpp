// Model files and the matrix formulas of 3D mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/d3d_math.h"
#include "graphics/d3d_models.h"

namespace vorlan {
namespace {

TEST(D3DModelFile, ExactTextAndReload) {
  C3DModel m;
  m.Commands.push_back({kModelBegin, {4}});
  m.Commands.push_back({kModelVertexColor, {1.5, -2.25, 0.00005, 255, 0.5}});
  m.Commands.push_back({kModelCylinder, {0, 0, 0, 32, 32, 64, 1, 2, 1, 24}});
  // Ten significant digits: the fractional digits beyond them go.
  m.Commands.push_back({kModelBlock, {123456789.123456, -0.00001, 1e-20, 2.5e12, 0, 0, 0, 0, 0, 0}});
  m.Commands.push_back({kModelEnd, {}});
  const std::string text = ModelFileText(m);
  EXPECT_EQ(text,
            "100\r\n5\r\n"
            "0 4.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "3 1.5000 -2.2500 0.0001 255.0000 0.5000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "11 0.0000 0.0000 0.0000 32.0000 32.0000 64.0000 1.0000 2.0000 1.0000 24.0000\r\n"
            "10 123456789.1000 0.0000 0.0000 2500000000000.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "1 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n");
  C3DModel back;
  ASSERT_TRUE(ReadModelText(text, back));
  ASSERT_EQ(back.Commands.size(), 5u);
  EXPECT_EQ(back.Commands[2].Kind, kModelCylinder);
  EXPECT_EQ(back.Commands[2].Values[9], 24);
  EXPECT_EQ(back.Commands[1].Values[1], -2.25);
  // Saving what was read gives the same text.
  EXPECT_EQ(ModelFileText(back), text);
}

TEST(D3DModelFile, BrokenFilesLoadAsFarAsTheyAreValid) {
  const std::string line = "2 1.0000 2.0000 3.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n";
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    size_t commands;
  };
  const Case cases[] = {
      {"wrong version", "101\r\n1\r\n" + line, false, 0},
      {"no count", "100\r\n", false, 0},
      // A count no file could hold: read what is there, allocate nothing
      // for the rest.
      {"huge count", "100\r\n2000000000\r\n" + line + line, false, 2},
      {"short line", "100\r\n3\r\n" + line + "2 1.0 2.0\r\n" + line, false, 1},
      {"not a number", "100\r\n2\r\n" + line + "2 x 2 3 0 0 0 0 0 0 0\r\n", false, 1},
      {"line feeds only, spare line", "100\n1\n2 1 2 3 0 0 0 0 0 0 0\n\n", true, 1},
      {"count zero", "100\r\n0\r\n", true, 0},
  };
  for (const Case& c : cases) {
    C3DModel m;
    m.Commands.push_back({kModelEnd, {}});  // emptied by every load
    EXPECT_EQ(ReadModelText(c.text, m), c.ok) << c.what;
    EXPECT_EQ(m.Commands.size(), c.commands) << c.what;
  }
}

TEST(D3DModels, IndicesAreReusedAndMissingOnesDoNothing) {
  CModels models;
  EXPECT_EQ(models.Create(), 0);
  EXPECT_EQ(models.Create(), 1);
  models.Destroy(0);
  EXPECT_EQ(models.Create(), 0);
  const double v[3] = {1, 2, 3};
  EXPECT_TRUE(models.Append(1, kModelVertex, v, 3));
  EXPECT_FALSE(models.Append(7, kModelVertex, v, 3));
  EXPECT_FALSE(models.Append(-1, kModelVertex, v, 3));
  EXPECT_FALSE(models.Save(5, "/nonexistent/x"));
  ASSERT_NE(models.Get(1), nullptr);
  EXPECT_EQ(models.Get(1)->Commands[0].Values[2], 3);
  models.Clear(1);
  EXPECT_TRUE(models.Get(1)->Commands.empty());
}

// p * M for a point p.
void Transform(const RMatrix4& m, double x, double y, double z, double out[4]) {
  const double p[4] = {x, y, z, 1};
  for (int c = 0; c < 4; ++c) {
    out[c] = 0;
    for (int r = 0; r < 4; ++r) out[c] += p[r] * m.at(r, c);
  }
}

TEST(D3DMath, RotationThenTranslationAndTheCameraFormulas) {
  // Turning by -90 degrees about z (the game's 90) takes x to -y; the
  // translation added afterwards moves along x.
  const RMatrix4 m = MatrixMultiply(MatrixRotationZ(-M_PI / 2), MatrixTranslation(10, 0, 0));
  double p[4];
  Transform(m, 1, 0, 0, p);
  EXPECT_NEAR(p[0], 10, 1e-12);
  EXPECT_NEAR(p[1], -1, 1e-12);
  // The axis form agrees with the named axes.
  const RMatrix4 a = MatrixRotationAxis(0, 0, 5, 0.7), z = MatrixRotationZ(0.7);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[static_cast<size_t>(i)], z.m[static_cast<size_t>(i)], 1e-12);
  // Looking along +x with z up: the target lands in the middle of the
  // picture, a point to the +y side lands on the right, one above at the
  // top, and depth runs from 0 at the near plane to 1 at the far one.
  const RMatrix4 vp = MatrixMultiply(MatrixLookAtLH(0, 0, 0, 10, 0, 0, 0, 0, 1),
                                     MatrixPerspectiveFovLH(M_PI / 2, 1, 1, 100));
  Transform(vp, 10, 0, 0, p);
  EXPECT_NEAR(p[0] / p[3], 0, 1e-12);
  Transform(vp, 10, 5, 5, p);
  EXPECT_NEAR(p[0] / p[3], 0.5, 1e-12);
  EXPECT_NEAR(p[1] / p[3], 0.5, 1e-12);
  Transform(vp, 1, 0, 0, p);
  EXPECT_NEAR(p[2] / p[3], 0, 1e-12);
  Transform(vp, 100, 0, 0, p);
  EXPECT_NEAR(p[2] / p[3], 1, 1e-12);
  // Normals through a scaling get the inverse scale.
  const auto n = NormalMatrix(MatrixScaling(2, 4, 1));
  EXPECT_DOUBLE_EQ(n[0], 0.5);
  EXPECT_DOUBLE_EQ(n[4], 0.25);
  EXPECT_DOUBLE_EQ(n[8], 1);
  EXPECT_EQ(NormalMatrix(MatrixScaling(0, 1, 1))[4], 0);
}

}  // namespace
}  // namespace vorlan
