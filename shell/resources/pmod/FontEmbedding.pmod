sheet font_embedding {
}
