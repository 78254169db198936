/* Fast approximate anti-aliasing of the 250x190 cube view as it is laid into the main scene. */
uniform sampler2D textureSampler;

const vec2 texel = vec2(1.0 / 250.0, 1.0 / 190.0);
const float FXAA_SPAN_MAX = 8.0;
const float FXAA_REDUCE_MUL = 1.0 / 8.0;
const float FXAA_REDUCE_MIN = 1.0 / 128.0;
const vec3 lumaWeights = vec3(0.299, 0.587, 0.114);

void main() {
  vec2 uv = gl_TexCoord[0].xy;
  vec4 nw = texture2D(textureSampler, uv + vec2(-1.0, -1.0) * texel);
  vec4 ne = texture2D(textureSampler, uv + vec2(1.0, -1.0) * texel);
  vec4 sw = texture2D(textureSampler, uv + vec2(-1.0, 1.0) * texel);
  vec4 se = texture2D(textureSampler, uv + vec2(1.0, 1.0) * texel);
  vec4 m = texture2D(textureSampler, uv);
  vec3 rgbNW = nw.rgb;
  vec3 rgbNE = ne.rgb;
  vec3 rgbSW = sw.rgb;
  vec3 rgbSE = se.rgb;
  vec3 rgbM = m.rgb;
  /* The centre counts four times, so edges of the transparent surround soften less. */
  float alpha = (nw.a + ne.a + sw.a + se.a + 4.0 * m.a) / 8.0;

  float lumaNW = dot(rgbNW, lumaWeights);
  float lumaNE = dot(rgbNE, lumaWeights);
  float lumaSW = dot(rgbSW, lumaWeights);
  float lumaSE = dot(rgbSE, lumaWeights);
  float lumaM = dot(rgbM, lumaWeights);
  float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
  float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));

  vec2 dir;
  dir.x = -((lumaNW + lumaNE) - (lumaSW + lumaSE));
  dir.y = (lumaNW + lumaSW) - (lumaNE + lumaSE);
  float dirReduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * (0.25 * FXAA_REDUCE_MUL), FXAA_REDUCE_MIN);
  float rcpDirMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + dirReduce);
  dir = clamp(dir * rcpDirMin, vec2(-FXAA_SPAN_MAX, -FXAA_SPAN_MAX), vec2(FXAA_SPAN_MAX, FXAA_SPAN_MAX)) * texel;

  vec3 rgbA = 0.5 * (texture2D(textureSampler, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                     texture2D(textureSampler, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 rgbB = rgbA * 0.5 + 0.25 * (texture2D(textureSampler, uv + dir * (0.0 / 3.0 - 0.5)).rgb +
                                   texture2D(textureSampler, uv + dir * (3.0 / 3.0 - 0.5)).rgb);
  float lumaB = dot(rgbB, lumaWeights);
  vec3 rgb = (lumaB < lumaMin || lumaB > lumaMax) ? rgbA : rgbB;
  gl_FragColor = vec4(rgb, alpha) * gl_Color;
}
