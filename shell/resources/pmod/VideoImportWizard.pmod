sheet video_import_wizard {
    show_select_page : true;
    show_skin_page : false;
    show_embed_page : false;
    show_complete_page : false;
}
