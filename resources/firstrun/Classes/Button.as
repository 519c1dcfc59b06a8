intrinsic class Button
{
	var _alpha:Number;
	var _height:Number;
	var _name:String;
	var _parent:MovieClip;
	var _rotation:Number;
	var _visible:Boolean;
	var _width:Number;
	var _x:Number;
	var _y:Number;
	var enabled:Boolean;
	var tabEnabled:Boolean;
	var tabIndex:Number;
	var useHandCursor:Boolean;
	var _accProps:Object;
	function getDepth():Number;
	function onPress():Void;
	function onRelease():Void;
}
