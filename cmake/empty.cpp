// Placeholder so that a layer without sources yet is still a valid library.
