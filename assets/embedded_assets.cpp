// The embedded files are generated into this library by embed_file(); this unit anchors it.
