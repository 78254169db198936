/* The finished frame as seen on a curved cathode-ray screen: bent picture, colour fringes that
   ripple with the kick, scan lines, vignette and a faint flicker. */
uniform sampler2D iChannel0;
uniform float time;
uniform float kick;

/* pnoise(0.4 time, 0.8 time), the same for every pixel, from the vertex stage. */
varying float colourShiftNoise;

const vec2 resolution = vec2(640.0, 480.0);

float scanline(vec2 uv) {
  return sin(resolution.y * uv.y * 2.2 - 10.0 * time);
}

float slowscan(vec2 uv) {
  return sin(resolution.y * uv.y * 0.01 - 2.0 * time);
}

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

float noise(vec2 p) {
  return clamp(pnoise(p + 6.0 * time) + pnoise(p - 4.0 * time), 0.96, 1.0);
}

vec2 crt(vec2 coord, float bend) {
  vec2 c = (coord - 0.5) * 2.0;
  c *= 0.5;
  c.x *= 1.0 + (abs(c.y) / bend) * (abs(c.y) / bend);
  c.y *= 1.0 + (abs(c.x) / bend) * (abs(c.x) / bend);
  return c + 0.5;
}

vec2 colorshift(vec2 uv, float amount, float r) {
  return vec2(uv.x + amount * r + kick * amount * r * sin(25.0 * uv.y + 20.0 * time), uv.y);
}

float vignette(vec2 uv) {
  vec2 w = (uv - 0.5) * 0.98;
  return clamp(pow(cos(3.1415 * w.x), 1.3) * pow(cos(3.1415 * w.y), 1.3) * 50.0, 0.0, 1.0);
}

void main() {
  vec2 uv = gl_FragCoord.xy / resolution;
  vec2 crtUv = crt(uv, 2.0);
  float r = colourShiftNoise;
  float shift = 0.2 * r + 2.0 * kick;
  float red = texture2D(iChannel0, crt(colorshift(uv, 0.025, shift), 2.0)).r;
  float green = texture2D(iChannel0, crt(colorshift(uv, 0.01, shift), 2.0)).g;
  float blue = texture2D(iChannel0, crt(colorshift(uv, 0.024, shift), 2.0)).b;
  vec4 colour = vec4(red, green, blue, 0.0);
  float s = scanline(crtUv);
  float w = slowscan(crtUv);
  vec4 m = vec4(mix(s, w, 0.5));
  gl_FragColor = mix(colour, m, 0.05) * vignette(uv) * noise(uv * (63.0 * 2.0));
}
