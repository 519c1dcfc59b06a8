sheet wizard {
    page_a : true;
    page_b : false;
}
