/* Shared by the screen programs: hands on texture coordinate 0 and the vertex colour. */
void main() {
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
  gl_Position = ftransform();
}
