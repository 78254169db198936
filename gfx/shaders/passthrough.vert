/* Shared by the screen programs: hands on texture coordinate 0 and the vertex colour. It also
   works out the CRT's colour-shift noise, which depends only on time, once per vertex instead of
   once per pixel; programs whose fragment stage does not read it drop it when they link. */
uniform float time;

varying float colourShiftNoise;

float hash(vec2 p) {
  return -1.0 + 2.0 * fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453123);
}

float pnoise(vec2 p) {
  vec2 i = floor(2.0 * p);
  vec2 f = fract(2.0 * p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float n = mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x),
                mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
  return (n + 1.0) / 2.0;
}

void main() {
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
  colourShiftNoise = pnoise(vec2(0.4 * time, 0.8 * time));
  gl_Position = ftransform();
}
